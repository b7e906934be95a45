#include "platform/ui/button_keys.h"

#include <QKeyEvent>
#include <QPushButton>

#include "platform/ui/window_procedure.h"

namespace pordex::ui {

bool pressesButton(QObject* watched, const QKeyEvent* event) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    button->click();
    return true;
}

int closeButton(const std::vector<Control>& controls) {
    for (const Control& c : controls) {
        if (c.decl->kind != ControlKind::Button || !c.widget) continue;
        if (!c.widget->isVisible() || !c.widget->isEnabled()) continue;
        const QString name = c.widget->objectName();
        if (name.compare(QLatin1String("?CANCEL"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("?CLOSE"), Qt::CaseInsensitive) == 0)
            return c.number;
    }
    return 0;
}

}  // namespace pordex::ui
