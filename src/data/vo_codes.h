#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "platform/files/record_file.h"
#include "platform/runtime/result.h"

namespace pordex {

// One currency-operation (VO) code of the Bank of Russia's list and its name (UTF-8).
struct VoCode {
    LONG code = 0;
    std::string name;
};

// Reads a list of VO codes: one code a line, five digits, a tab and the name; blank lines and
// lines starting with "#" are notes. A line that is neither, or a code given twice, stops the
// reading: the reason names the line.
Result<std::vector<VoCode>> readVoCodes(std::string_view text);

// The list shipped with the program (resources/vo/vo_codes.txt), carried inside it.
std::string_view shippedVoCodes();

// The code as a record of the VO codes' file: the name wrapped at blanks into its four lines;
// a name longer than the four lines hold ends in "..." on the last.
KnnRecord knnRecord(const VoCode& code);

// Gives an empty VO codes' file the shipped list; a list that holds any code stays as it is, so
// a user's own entries are never touched. The number added, or why the file could not be opened
// or written.
Result<std::size_t> addShippedVoCodes(files::RecordFile& knn);

}  // namespace pordex
