#pragma once

// The store on a PostgreSQL server: each data file a table of the server's database.
// Internal to the record-file layer; RecordFile chooses it.

#include <memory>
#include <string>

#include "platform/files/record_file.h"

namespace pordex::files {

std::unique_ptr<RecordBackend> makeServerFile(const FileDesc& desc, const std::string& server,
                                              ErrorManager& errors, ErrorStatus* status);

}  // namespace pordex::files
