#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "platform/ui/control_decl.h"

namespace pordex::ui {

// Declared controls in reading order: rows from top to bottom, each row from left to right.
// A control whose top lies within `rowTolerance` dialog units of the top of a row's first
// control belongs to that row: prompts and entries of one line are seldom placed exactly level.
// Only the controls `include` accepts are given, as indexes into `controls`.
std::vector<std::size_t> readingOrder(std::span<const ControlDecl> controls,
                                      const std::function<bool(std::size_t)>& include,
                                      int rowTolerance = 3);

}  // namespace pordex::ui
