#pragma once

#include <span>

#include "platform/ui/control_decl.h"

class QWidget;

namespace pordex::ui {

// Gives the widget built for control `index` of a declaration what a screen reader and any
// automation read: its spoken name (accessible_names.h) and, in its accessible description, its
// tooltip followed by the control's own name ("?REW:N_SC_A") on the last line.
void makeSpoken(QWidget* widget, std::span<const ControlDecl> controls, std::size_t index);

}  // namespace pordex::ui
