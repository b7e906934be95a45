#pragma once

#include <span>

#include "platform/ui/control_decl.h"

class QWidget;

namespace pordex::ui {

// Gives the widget built for control `index` of a declaration what a screen reader and any
// automation read: its spoken name (accessible_names.h) and, in its accessible description, its
// tooltip followed by the control's own name ("?REW:N_SC_A") on the last line.
void makeSpoken(QWidget* widget, std::span<const ControlDecl> controls, std::size_t index);

// Tab bars as a screen reader should hear them: each tab by its caption or accessible tab name,
// and "focused" only while the bar itself has the focus (Qt's own tabs say so of the current
// tab all the time, over the control that really has it). Once per process.
void installAccessibleTabs();

}  // namespace pordex::ui
