#pragma once

#include <span>

#include "orders/update_rew_controls.h"
#include "platform/ui/control_decl.h"

namespace pordex {

// The payment-order form's 97 controls in declaration order, each with its handler; the names
// code and tests use are in orders/update_rew_controls.h.
std::span<const ui::ControlDecl> updateRewControls();

// Design size of the form in dialog units.
inline constexpr int kUpdateRewWidth = 431;
inline constexpr int kUpdateRewHeight = 279;

}  // namespace pordex
