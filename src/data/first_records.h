#pragma once

#include <cstddef>

#include "platform/files/record_file.h"
#include "platform/runtime/result.h"

namespace pordex {

// Gives an empty file its first `count` records (laid end to end); a file that holds anything
// stays as it is, so a user's own entries are never touched. The number added, or why the file
// could not be opened, read or written (UTF-8, for the caller to show).
Result<std::size_t> addWhenEmpty(files::RecordFile& file, const void* records, std::size_t count);

}  // namespace pordex
