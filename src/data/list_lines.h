#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/runtime/result.h"

namespace pordex {

// One line of a list kept as text, without its line end ("\n" or "\r\n"), numbered from 1.
struct ListLine {
    std::string_view text;
    std::size_t number = 0;
};

// Whether blanks before a line's content are the user's layout (dropped) or part of the line.
enum class LeadingBlanks { Keep, Drop };

// Hands every line of `text` that is not a note (blank, or starting with "#") to `take`, in
// order, and stops at the first failure it returns, which it passes on.
Result<void> readListLines(std::string_view text, LeadingBlanks leading,
                           const std::function<Result<void>(const ListLine&)>& take);

}  // namespace pordex
