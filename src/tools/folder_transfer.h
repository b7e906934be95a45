#pragma once

#include <filesystem>

#include "platform/files/store_location.h"

namespace pordex::tools {

enum class Transfer { ToServer, ToFolder };

// pordex-import --from-dir HOME / --to-dir HOME: copies every data file between the working
// folder HOME and `server`, each file in one transaction that replaces the content at the
// other end, so that a file is copied whole or left as it was. Prints what it copied and why
// not; returns the exit status (0 all copied, 1 some file not, 2 a bad command: no server, no
// such folder).
int transferFolder(const std::filesystem::path& home, const files::Store& server,
                   Transfer direction);

}  // namespace pordex::tools
