#include "platform/files/server_file.h"

#include "platform/files/sqlite_file.h"

namespace pordex::files {

// Placeholder until the server's backend lands: the folder's store.
std::unique_ptr<RecordBackend> makeServerFile(const FileDesc& desc, const std::string&,
                                              ErrorManager& errors, ErrorStatus* status) {
    return std::make_unique<SqliteFile>(desc, errors, status);
}

}  // namespace pordex::files
