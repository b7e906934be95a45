#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace pordex::test {

// Activates a nested window and waits until it is the one the keys go to. QTest's wait for an
// active window is no help here: a window counts as active while its caller has the focus.
inline bool activateNested(QWidget* window) {
    window->activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != window; ++i) QTest::qWait(10);
    return QApplication::activeWindow() == window;
}

}  // namespace pordex::test
