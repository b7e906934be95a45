#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"

namespace pordex::exchange {

struct Bl2List {
    std::vector<Bl2Record> records;  // in the list's order
    std::string error;               // UTF-8; empty when the whole list was read
};

// Reads a list of permitted balance accounts: one account of five digits at the start of each
// line, anything after it a note; blank lines and lines starting with "#" are skipped. A line
// that is neither, or an account given twice, stops the reading and says which line it is.
Bl2List readBl2List(std::string_view text);

// The list shipped with the program (resources/ed807/Bl2.txt), carried inside it.
std::string_view shippedBl2List();

}  // namespace pordex::exchange
