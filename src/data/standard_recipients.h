#pragma once

#include <span>
#include <string>

#include "data/records.h"
#include "platform/files/record_file.h"
#include "platform/runtime/result.h"

namespace pordex {

// The recipients a new working folder's list starts with: the single tax payment's, whose
// requisites change now and then, so the user keeps them up to date in the list.
std::span<const PolRecord> standardRecipients();

// Adds the standard recipients to an empty recipients' file; a list that holds anything stays
// as it is. The number added, or why the file could not be opened or written.
Result<std::size_t> addStandardRecipients(files::RecordFile& pol);

}  // namespace pordex
