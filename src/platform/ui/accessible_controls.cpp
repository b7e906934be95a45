#include "platform/ui/accessible_controls.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QWidget>
#include <map>

#include "platform/system/qt_text.h"
#include "platform/ui/accessible_names.h"
#include "platform/ui/browse_list.h"

namespace pordex::ui {
namespace {

// One tab of a bar: not a widget of its own, so the bar's interface makes and owns it.
class AccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    AccessibleTab(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
            case QAccessible::Name: {
                QString name = bar_->accessibleTabName(index_);
                if (name.isEmpty()) name = bar_->tabText(index_).remove(QLatin1Char('&'));
                return name;
            }
            case QAccessible::Description:
                return bar_->tabToolTip(index_);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = bar_->tabRect(index_);
        return {bar_->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        s.disabled = !bar_->isTabEnabled(index_);
        s.selectable = true;
        s.selected = bar_->currentIndex() == index_;
        s.focusable = bar_->focusPolicy() != Qt::NoFocus;
        s.focused = s.selected && bar_->hasFocus();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (isValid() && action == pressAction()) bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<QTabBar> bar_;
    int index_;
};

class AccessibleTabBar : public QAccessibleWidget {
  public:
    explicit AccessibleTabBar(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~AccessibleTabBar() override {
        for (const auto& [index, id] : tabs_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count()) return nullptr;
        if (const auto it = tabs_.find(index); it != tabs_.end())
            return QAccessible::accessibleInterface(it->second);
        auto* tab = new AccessibleTab(bar(), index);
        tabs_[index] = QAccessible::registerAccessibleInterface(tab);
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : tabs_)
            if (QAccessible::accessibleInterface(id) == child) return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint p = bar()->mapFromGlobal(QPoint(x, y));
        const int index = bar()->tabAt(p);
        return index >= 0 ? child(index) : nullptr;
    }

  private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    mutable std::map<int, QAccessible::Id> tabs_;
};

QAccessibleInterface* tabBarInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QTabBar"))
        if (auto* bar = qobject_cast<QTabBar*>(object)) return new AccessibleTabBar(bar);
    return nullptr;
}

}  // namespace

void installAccessibleTabs() {
    QAccessible::installFactory(tabBarInterface);
}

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
