#pragma once

#include <string>
#include <vector>

namespace pordex::exchange {

// pordex-import's loading of the bank directory: "--ed807 XMLFILE [--bl2 LISTFILE]
// [--dir FOLDER] [--if-empty]" (--if-empty: only into a folder whose BIK file holds nothing).
// True when the arguments ask for it.
bool isEd807Import(const std::vector<std::string>& args);

// Loads it and prints the summary (or why nothing was loaded); returns the exit status.
int runEd807Import(const std::vector<std::string>& args);

}  // namespace pordex::exchange
