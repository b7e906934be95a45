#pragma once

#include <vector>

class QKeyEvent;
class QObject;

namespace pordex::ui {

struct Control;

// Enter (the main key or the keypad's) with no modifier on a push button presses it, as Space
// does. The framework's buttons are never "default" buttons - Enter in an entry must not press
// one - and Qt then leaves Enter on a focused button unhandled. True when the button was pressed.
bool pressesButton(QObject* watched, const QKeyEvent* event);

// The button Escape presses in a window that registered no cancel button: the first one named
// "?CANCEL" or "?CLOSE" (any case) that is shown and enabled. 0 for none.
int closeButton(const std::vector<Control>& controls);

}  // namespace pordex::ui
