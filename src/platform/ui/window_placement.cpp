// Where a window opens and what it leaves in the settings store when it ends.
#include "platform/ui/window_procedure.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include "platform/ui/settings_store.h"

namespace pordex::ui {

namespace {

std::function<QPoint()>& originProvider() {
    static std::function<QPoint()> provider;
    return provider;
}

}  // namespace

QPoint desktopOrigin() {
    if (originProvider()) return originProvider()();
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry().topLeft();
    return {};
}

void setDesktopOrigin(std::function<QPoint()> origin) {
    originProvider() = std::move(origin);
}

namespace {
QPointer<QWidget>& frameWindow() {
    static QPointer<QWidget> frame;
    return frame;
}
}  // namespace

QWidget* programFrame() {
    return frameWindow();
}

void setProgramFrame(QWidget* frame) {
    frameWindow() = frame;
}

void WindowProcedure::restorePlacement() {
    const StoredPlacement stored = iniMgr().fetch(decl_.procedure);
    const QPoint origin = desktopOrigin();
    if (decl_.resizable && stored.width && stored.height) {
        const QSize s = units_.size(*stored.width, *stored.height);
        const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
        resize(s.width(), s.height() + menuHeight);
    }
    QPoint pos;
    if (stored.x && stored.y) {
        pos = origin + units_.point(*stored.x, *stored.y);
    } else if (decl_.x >= 0 && decl_.y >= 0) {
        pos = origin + units_.point(decl_.x, decl_.y);
    } else {
        // Centred on the caller, or on the screen.
        QRect over;
        if (caller_)
            over = caller_->frameGeometry();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            over = s->availableGeometry();
        pos = over.center() - QPoint(width() / 2, height() / 2);
    }
    move(pos);
    Qt::WindowStates st = Qt::WindowNoState;
    if (stored.maximize && decl_.resizable) st |= Qt::WindowMaximized;
    if (stored.minimize) st |= Qt::WindowMinimized;
    setWindowState(st);
}

void WindowProcedure::savePlacement() {
    Placement p;
    // A maximised or minimised window keeps the place it will come back to.
    const bool normal = !(isMaximized() || isMinimized()) || !normalGeometry().isValid();
    const QPoint frameOffset = geometry().topLeft() - pos();
    const QPoint framePos = normal ? pos() : normalGeometry().topLeft() - frameOffset;
    const QPoint rel = framePos - desktopOrigin();
    p.x = units_.fromX(rel.x());
    p.y = units_.fromY(rel.y());
    const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    const QSize client = normal ? size() : normalGeometry().size();
    p.width = units_.fromX(client.width());
    p.height = units_.fromY(client.height() - menuHeight);
    p.maximize = isMaximized();
    p.minimize = isMinimized();
    iniMgr().update(decl_.procedure, p, decl_.resizable);
}

}  // namespace pordex::ui
