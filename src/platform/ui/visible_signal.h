#pragma once

class QWidget;

namespace pordex::ui {

// Shows a signal as well as sounding it: most desktops have no audible bell, and a failure that
// only moves the focus goes unnoticed. The widget's background flashes three times in about a
// second; while it does, its "flashing" property is true.
void flashControl(QWidget* widget);

}  // namespace pordex::ui
