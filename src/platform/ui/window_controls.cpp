// The controls of a window built from its declaration: one builder a kind.
#include "platform/ui/window_procedure.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <array>

#include "platform/ui/accessible_controls.h"
#include "platform/ui/bound_controls.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/window_parts.h"

namespace pordex::ui {

namespace {

QColor colorOf(Color c) {
    switch (c) {
        case Color::Default:
            return {};
        case Color::Red:
            return QColor(255, 0, 0);
        case Color::Blue:
            return QColor(0, 0, 255);
        case Color::Purple:
            return QColor(128, 0, 128);
        case Color::Green:
            return QColor(0, 128, 0);
        case Color::Olive:
            return QColor(128, 128, 0);
        case Color::Maroon:
            return QColor(128, 0, 0);
        case Color::Navy:
            return QColor(0, 0, 128);
        case Color::Gray:
            return QColor(128, 128, 128);
    }
    return {};
}

QString tooltipText(const std::vector<std::string_view>& lines) {
    QStringList l;
    for (std::string_view s : lines) l << qs(s);
    return l.join(QLatin1Char('\n'));
}

// Entries drawn compactly enough for the heights windows are designed with. Spin boxes keep the
// style's own drawing: a style sheet that frames them takes their arrows away as well. The entry
// inside a spin box is framed by the spin box, not by the rule for entries.
const char* const kCompactStyle =
    "QLineEdit { padding: 0px 1px; border: 1px solid palette(mid); background: palette(base); }"
    "QLineEdit:focus { border: 1px solid palette(highlight); }"
    "QLineEdit:read-only { background: palette(window); }"
    "QAbstractSpinBox QLineEdit, QAbstractSpinBox QLineEdit:focus,"
    " QAbstractSpinBox QLineEdit:read-only { border: none; padding: 0px; background: transparent; }"
    "QPlainTextEdit { border: 1px solid palette(mid); }";

}  // namespace

// The builders of the control kinds. Each makes its control's widget or menu item on the window
// being built and connects what the control reports to the window.
struct ControlBuilders {
    // The control being built, the window it goes on, and the menu and sheet declared last (the
    // items and tabs that follow belong to them).
    struct Site {
        WindowProcedure& window;
        Control& c;
        QMenu*& lastMenu;
        QWidget*& lastSheet;
        QString text;
        const ControlDecl& decl() const { return *c.decl; }
        QWidget* client() const { return window.client_; }
    };
    using Build = void (*)(Site&);
    struct Entry {
        ControlKind kind;
        Build build;
        bool framed;  // gets the control's number, look and spoken name (menus and tabs do not)
    };

    static const Entry& of(ControlKind kind);

    // `signal` of `sender` accepts the control, as pressing it or leaving it changed does.
    template <class Sender, class Signal>
    static void acceptOn(Site& s, Sender* sender, Signal signal) {
        WindowProcedure* w = &s.window;
        const int number = s.c.number;
        QObject::connect(sender, signal, w, [w, number] { w->controlAccepted(number); });
    }
    template <class Sender, class Signal>
    static void doubleClickOn(Site& s, Sender* sender, Signal signal) {
        WindowProcedure* w = &s.window;
        const int number = s.c.number;
        QObject::connect(sender, signal, w,
                         [w, number] { w->fieldEvent(number, FieldEvent::DoubleClick); });
    }

    static void menu(Site& s) {
        WindowProcedure& w = s.window;
        if (!w.menuBar_) {
            w.menuBar_ = new QMenuBar(&w);
            w.menuBar_->setNativeMenuBar(false);
        }
        s.lastMenu = w.menuBar_->addMenu(s.text);
        s.lastMenu->setObjectName(qs(s.decl().name));
        s.c.menu = s.lastMenu;
        s.c.action = s.lastMenu->menuAction();
    }

    static void item(Site& s) {
        const ControlDecl& d = s.decl();
        if (!s.lastMenu) return;
        if (d.text == "-") {
            s.c.action = s.lastMenu->addSeparator();
            return;
        }
        s.c.action = s.lastMenu->addAction(s.text);
        s.c.action->setObjectName(qs(d.name));
        if (!d.status.empty()) s.c.action->setStatusTip(qs(d.status));
        acceptOn(s, s.c.action, &QAction::triggered);
    }

    static void prompt(Site& s) {
        auto* l = new QLabel(s.text, s.client());
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        s.c.widget = l;
    }

    static void string(Site& s) {
        const ControlDecl& d = s.decl();
        auto* str = new DisplayString(s.window.resolve(d.use), std::string(d.picture), s.client());
        str->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (!d.use.empty()) {
            s.c.bound = str;
        } else {
            str->setText(s.text);
        }
        s.c.widget = str;
    }

    static void entry(Site& s) {
        const ControlDecl& d = s.decl();
        auto* e = new PictureEntry(s.window.resolve(d.use), std::string(d.picture), s.client());
        if (d.password) e->setEchoMode(QLineEdit::Password);
        acceptOn(s, e, &PictureEntry::accepted);
        doubleClickOn(s, e, &PictureEntry::doubleClicked);
        e->installEventFilter(&s.window);
        s.c.widget = e;
        s.c.bound = e;
    }

    static void spin(Site& s) {
        const ControlDecl& d = s.decl();
        auto* v =
            new ValueSpin(s.window.resolve(d.use), std::string(d.picture), d.values, s.client());
        acceptOn(s, v, &ValueSpin::accepted);
        doubleClickOn(s, v, &ValueSpin::doubleClicked);
        v->installEventFilter(&s.window);
        s.c.widget = v;
        s.c.bound = v;
    }

    static void textBox(Site& s) {
        auto* t = new TextBoxControl(s.window.resolve(s.decl().use), s.client());
        acceptOn(s, t, &TextBoxControl::accepted);
        t->installEventFilter(&s.window);
        s.c.widget = t;
        s.c.bound = t;
    }

    static void button(Site& s) {
        const ControlDecl& d = s.decl();
        auto* b = new QPushButton(s.text, s.client());
        b->setAutoDefault(false);
        b->setDefault(false);
        if (!d.icon.empty()) {
            b->setIcon(QIcon(qs(d.icon)));
            const QRect r = s.window.units_.rect(0, 0, d.w > 0 ? d.w : 14, d.h > 0 ? d.h : 14);
            const int side = std::max(8, std::min(r.width(), r.height()) - 4);
            b->setIconSize(QSize(side, side));
        }
        acceptOn(s, b, &QPushButton::clicked);
        b->installEventFilter(&s.window);  // Enter presses it (eventFilter)
        s.c.widget = b;
    }

    static void check(Site& s) {
        auto* k = new CheckControl(s.window.resolve(s.decl().use), s.text, s.client());
        acceptOn(s, k, &QCheckBox::clicked);
        s.c.widget = k;
        s.c.bound = k;
    }

    static void group(Site& s) { s.c.widget = new QGroupBox(s.text, s.client()); }

    static void sheet(Site& s) {
        auto* t = new QTabWidget(s.client());
        // Pages are changed with Ctrl+Tab; the bar itself is no stop on the way through a form.
        t->tabBar()->setFocusPolicy(Qt::NoFocus);
        t->setDocumentMode(false);
        s.lastSheet = t;
        s.c.widget = t;
    }

    // The sheet places its pages.
    static void tab(Site& s) {
        if (auto* t = qobject_cast<QTabWidget*>(s.lastSheet)) {
            auto* page = new QWidget(t);
            page->setObjectName(qs(s.decl().name));
            const int index = t->addTab(page, s.text);
            // A tab without a caption is the page the window is about: it takes the window's
            // title, as a list that fills its window does.
            QString spoken = qs(s.decl().spoken);
            if (spoken.isEmpty() && s.text.isEmpty()) spoken = qs(s.window.windowDecl().title);
            if (!spoken.isEmpty()) t->tabBar()->setAccessibleTabName(index, spoken);
            s.c.widget = page;
        }
    }

    static void list(Site& s) { s.c.widget = new BrowseList(s.window, s.decl(), s.client()); }

    static void image(Site& s) {
        const ControlDecl& d = s.decl();
        auto* l = new QLabel(s.client());
        l->setPixmap(QPixmap(qs(d.icon.empty() ? d.text : d.icon)));
        l->setScaledContents(true);
        s.c.widget = l;
    }

    // In the order of ControlKind.
    static constexpr std::array<Entry, 14> kTable{{
        {ControlKind::Prompt, &prompt, true},
        {ControlKind::String, &string, true},
        {ControlKind::Entry, &entry, true},
        {ControlKind::Spin, &spin, true},
        {ControlKind::TextBox, &textBox, true},
        {ControlKind::Button, &button, true},
        {ControlKind::Group, &group, true},
        {ControlKind::Sheet, &sheet, true},
        {ControlKind::Tab, &tab, false},
        {ControlKind::List, &list, true},
        {ControlKind::Image, &image, true},
        {ControlKind::Check, &check, true},
        {ControlKind::Menu, &menu, false},
        {ControlKind::Item, &item, false},
    }};
    static constexpr bool inKindOrder() {
        for (std::size_t i = 0; i < kTable.size(); ++i)
            if (kTable[i].kind != static_cast<ControlKind>(i)) return false;
        return kTable.back().kind == ControlKind::Item;  // the last kind
    }
};

const ControlBuilders::Entry& ControlBuilders::of(ControlKind kind) {
    static_assert(inKindOrder(), "one builder a control kind, in the kinds' order");
    return kTable[static_cast<std::size_t>(kind)];
}

void WindowProcedure::build() {
    if (built_) return;
    built_ = true;
    client_ = new ClientArea(this);
    client_->setStyleSheet(QString::fromLatin1(kCompactStyle));
    if (!decl_.wallpaper.empty()) client_->setWallpaper(QPixmap(qs(decl_.wallpaper)));
    controls_.reserve(decl_.controls.size());
    QMenu* lastMenu = nullptr;
    QWidget* lastSheet = nullptr;
    int n = 0;
    for (const ControlDecl& d : decl_.controls) {
        controls_.push_back(Control{&d, ++n});
        if (!d.name.empty()) {
            numbers_.emplace(std::string(d.name), n);  // the first of a name, as declared
            // A handler registered before the window was built stays.
            if (d.onAccepted)
                accepted_.emplace(std::string(d.name), [this, h = d.onAccepted] { h(*this); });
            if (d.onDoubleClick)
                doubleClicked_.emplace(std::string(d.name),
                                       [this, h = d.onDoubleClick] { h(*this); });
        }
        buildControl(controls_.back(), lastMenu, lastSheet);
    }
    // Sheets and groups are backgrounds: the controls declared on them lie above them.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        const ControlKind k = it->decl->kind;
        if (it->widget && (k == ControlKind::Sheet || k == ControlKind::Group)) it->widget->lower();
    }
    const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    const QSize designed = units_.size(decl_.w, decl_.h);
    const QSize whole(designed.width(), designed.height() + menuHeight);
    if (decl_.resizable) {
        setMinimumSize(whole);
    } else {
        setFixedSize(whole);
    }
    resize(whole);
    layoutControls();
}

void WindowProcedure::applyLook(QWidget* w, const ControlDecl& d) {
    if (!d.name.empty()) w->setObjectName(qs(d.name));
    if (d.bold || d.fontSize > 0) {
        QFont f = font_;
        if (d.bold) f.setBold(true);
        if (d.fontSize > 0) f.setPointSize(d.fontSize);
        w->setFont(f);
    }
    if (const QColor c = colorOf(d.color); c.isValid()) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::ButtonText, c);
        p.setColor(QPalette::Text, c);
        w->setPalette(p);
    }
    if (!d.tooltip.empty()) w->setToolTip(tooltipText(d.tooltip));
    if (d.hidden) w->setVisible(false);
}

void WindowProcedure::buildControl(Control& c, QMenu*& lastMenu, QWidget*& lastSheet) {
    const ControlDecl& d = *c.decl;
    const ControlBuilders::Entry& kind = ControlBuilders::of(d.kind);
    ControlBuilders::Site site{*this, c, lastMenu, lastSheet, qs(d.text)};
    kind.build(site);
    if (kind.framed && c.widget) {
        c.widget->setProperty("controlNumber", c.number);
        applyLook(c.widget, d);
        makeSpoken(c.widget, decl_.controls, static_cast<std::size_t>(c.number - 1));
    }
}

}  // namespace pordex::ui
