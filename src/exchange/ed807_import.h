#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pordex::exchange {

// pordex-import's loading of the bank directory: "--ed807 XMLFILE [--bl2 LISTFILE]
// [--dir FOLDER] [--if-empty]" (--if-empty: only into a folder whose BIK file holds nothing).
// True when the arguments ask for it.
bool isEd807Import(const std::vector<std::string>& args);

// Loads it and prints the summary (or why nothing was loaded); returns the exit status.
int runEd807Import(const std::vector<std::string>& args);

// The data folder option both tools take in every mode: "--dir FOLDER". True when args[i] is
// it (then `folder` holds the value and i is on it).
bool takeFolderOption(const std::vector<std::string>& args, std::size_t& i,
                      std::filesystem::path& folder);
// Makes `folder` (when given) the working folder; prints why not after `tool`'s prefix
// ("pordex-import: folder") and returns false.
bool enterFolder(const std::filesystem::path& folder,
                 std::string_view prefix = "pordex-import: folder");

}  // namespace pordex::exchange
