#include "platform/ui/accessible_controls.h"

#include <QTableView>
#include <QWidget>

#include "platform/system/qt_text.h"
#include "platform/ui/accessible_names.h"
#include "platform/ui/browse_list.h"

namespace pordex::ui {

void makeSpoken(QWidget* widget, std::span<const ControlDecl> controls, std::size_t index) {
    const ControlDecl& d = controls[index];
    // A string or prompt speaks its own text; a name set on it would hide what it shows. Left
    // without one, a string showing a variable (the message line) is live: Qt tells screen
    // readers its new name whenever its text changes.
    if (d.kind == ControlKind::Prompt || d.kind == ControlKind::String) {
        if (!d.name.empty()) widget->setAccessibleDescription(qs(d.name));
        return;
    }
    QString name = QString::fromStdString(spokenName(controls, index));
    // A list that fills its window is what the window's title says.
    if (name.isEmpty() && d.kind == ControlKind::List) name = widget->window()->windowTitle();
    QString description = widget->toolTip();
    if (!d.name.empty()) {
        if (!description.isEmpty()) description += QLatin1Char('\n');
        description += qs(d.name);
    }
    // A list is heard through its table, which holds the rows and cells.
    QWidget* target = widget;
    if (auto* l = qobject_cast<BrowseList*>(widget)) {
        widget->setAccessibleName(name);
        target = l->view();
    }
    if (!name.isEmpty()) target->setAccessibleName(name);
    if (!description.isEmpty()) target->setAccessibleDescription(description);
}

}  // namespace pordex::ui
