#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"
#include "platform/runtime/result.h"

namespace pordex::exchange {

// Reads a list of permitted balance accounts: one account of five digits at the start of each
// line, anything after it a note; blank lines and lines starting with "#" are skipped. A line
// that is neither, or an account given twice, stops the reading and says which line it is.
// The accounts in the list's order.
Result<std::vector<Bl2Record>> readBl2List(std::string_view text);

// The list shipped with the program (resources/ed807/Bl2.txt), carried inside it.
std::string_view shippedBl2List();

}  // namespace pordex::exchange
