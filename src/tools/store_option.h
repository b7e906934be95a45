#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pordex::tools {

// Takes "--server URL" out of `args` wherever it stands and makes the store it names (else the
// one PORDEX_SERVER names, else the working folder) the process's store. False, after printing
// why with `tool`'s prefix, when the value is missing or is no connection string.
bool takeStoreOption(std::vector<std::string>& args, std::string_view tool);

}  // namespace pordex::tools
