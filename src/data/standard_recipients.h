#pragma once

#include <span>
#include <string>

#include "data/records.h"
#include "platform/files/record_file.h"

namespace pordex {

// The recipients a new working folder's list starts with: the single tax payment's, whose
// requisites change now and then, so the user keeps them up to date in the list.
std::span<const PolRecord> standardRecipients();

// Adds the standard recipients to an empty recipients' file; a list that holds anything stays
// as it is. False, with `message` (UTF-8), when the file could not be opened or written.
bool addStandardRecipients(files::RecordFile& pol, std::string& message, std::size_t& added);

}  // namespace pordex
