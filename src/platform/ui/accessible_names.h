#pragma once

#include <span>
#include <string>

#include "platform/ui/control_decl.h"

namespace pordex::ui {

// The name a screen reader says for control `index` of a window's declaration (UTF-8):
// the declared spoken name; else the caption of a button, check box, group or tab (without its
// "&"); else, for an entry, spin box, text box, list or picture, the text of the prompt that
// stands before it on its row with no other control in between (without the trailing colon);
// else the tooltip of an icon button. Empty where the control speaks for itself (a prompt, a
// string showing a variable, a menu) or where nothing names it (a fault of the declaration).
std::string spokenName(std::span<const ControlDecl> controls, std::size_t index);

// Kinds the user works with, which must never be nameless.
bool mustBeNamed(const ControlDecl& d);

}  // namespace pordex::ui
