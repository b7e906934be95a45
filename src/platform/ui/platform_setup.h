#pragma once

namespace pordex::ui {

// What the window framework sets up once per process, before any window opens: the font
// substitutions, the desktop bell behind the beep routine, the error manager's message boxes and
// how tab bars are heard by a screen reader.
void installPlatform();

}  // namespace pordex::ui
