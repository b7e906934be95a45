#include "calendar/ui/calendar_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/system/qt_text.h"

namespace pordex {
namespace {

using calendar::CellPlace;
using calendar::cellPlace;
using calendar::kCells;
using ui::ControlDecl;
using ui::ControlKind;

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kMarkerFill(0x00, 0x80, 0xC0);

// Each component turned over: navy becomes a pale yellow that reads on the marker's blue.
QColor inverted(const QColor& c) {
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

// The buttons in declaration order with their keys and, but for the first two, the step each
// takes on the grid.
using Step = void (*)(calendar::CalendarState&);
struct ButtonDecl {
    std::string_view name, icon, tip;
    int x, y, w;
    std::array<QKeyCombination, 2> keys;
    Step step = nullptr;
};
const ButtonDecl kButtons[] = {
    {CalendarWindow::kChoose,
     ":/icons/check.png",
     "Выбрать",
     97,
     23,
     12,
     {Qt::Key_Return, Qt::Key_Enter}},
    {CalendarWindow::kLeave,
     ":/icons/xsmall.png",
     "Выход без выбора даты",
     109,
     23,
     12,
     {Qt::Key_Escape}},
    {"?PREVIOUSYEAR",
     ":/icons/yrminus.png",
     "Предыдущий год",
     97,
     35,
     12,
     {Qt::CTRL | Qt::Key_PageUp},
     [](calendar::CalendarState& s) { s.moveYears(-1); }},
    {"?NEXTYEAR",
     ":/icons/yrplus.png",
     "Следующий год",
     109,
     35,
     12,
     {Qt::CTRL | Qt::Key_PageDown},
     [](calendar::CalendarState& s) { s.moveYears(1); }},
    {"?PREVIOUSMONTH",
     ":/icons/mominus.png",
     "Предыдущий месяц",
     97,
     47,
     12,
     {Qt::Key_PageUp},
     [](calendar::CalendarState& s) { s.moveMonths(-1); }},
    {"?NEXTMONTH",
     ":/icons/moplus.png",
     "Следующий месяц",
     109,
     47,
     12,
     {Qt::Key_PageDown},
     [](calendar::CalendarState& s) { s.moveMonths(1); }},
    {"?PREVIOUSWEEK",
     ":/icons/wkminus.png",
     "Предыдущая неделя",
     97,
     59,
     12,
     {Qt::Key_Up},
     [](calendar::CalendarState& s) { s.moveDays(-7); }},
    {"?NEXTWEEK",
     ":/icons/wkplus.png",
     "Следующая неделя",
     109,
     59,
     12,
     {Qt::Key_Down},
     [](calendar::CalendarState& s) { s.moveDays(7); }},
    {"?PREVIOUSDAY",
     ":/icons/dyminus.png",
     "Предыдущий день",
     97,
     71,
     12,
     {Qt::Key_Left},
     [](calendar::CalendarState& s) { s.moveDays(-1); }},
    {"?NEXTDAY",
     ":/icons/dyplus.png",
     "Следующий день",
     109,
     71,
     12,
     {Qt::Key_Right},
     [](calendar::CalendarState& s) { s.moveDays(1); }},
    {"?TODAYBUTTON",
     ":/icons/today.png",
     "Сегодняшний день",
     97,
     83,
     24,
     {Qt::Key_Home},
     [](calendar::CalendarState& s) { s.goTo(today()); }},
};

// The names of the days over their columns, Monday first as the grid is.
struct DayName {
    std::string_view name, text;
};
const DayName kDayNames[] = {{"?MO", "Пн"}, {"?TU", "Вт"}, {"?WED", "Ср"}, {"?TH", "Чт"},
                             {"?FR", "Пт"}, {"?SA", "Сб"}, {"?SU", "Вс"}};

std::string cellName(int cell) {
    if (cell == 1) return std::string(CalendarWindow::kFirstDay);
    if (cell == kCells) return "?LASTDAY";
    return "?DV:LOCDAY_" + std::to_string(cell);
}

std::vector<ControlDecl> build() {
    // Declarations hold views: the cells' names live as long as the program.
    static const std::vector<std::string> cellNames = [] {
        std::vector<std::string> names;
        for (int cell = 1; cell <= kCells; ++cell) names.push_back(cellName(cell));
        return names;
    }();

    std::vector<ControlDecl> c;
    for (const ButtonDecl& b : kButtons)  // 1-11
        c.push_back({.kind = ControlKind::Button,
                     .name = b.name,
                     .x = b.x,
                     .y = b.y,
                     .w = b.w,
                     .h = 12,
                     .tooltip = {b.tip},
                     .icon = b.icon});
    for (int column = 0; column < calendar::kColumns; ++column)  // 12-18
        c.push_back({.kind = ControlKind::Prompt,
                     .name = kDayNames[column].name,
                     .text = kDayNames[column].text,
                     .x = cellPlace(column + 1).x - 2,  // as wide as a cell, centred over it
                     .y = 26,
                     .w = 12,
                     .h = 9,
                     .color = ui::Color::Blue});
    // 19-60. A cell is designed 8 x 8 units; it is laid out 12 x 10 about the same centre (the
    // marker's), so two digits never lose their edges. The hit test keeps the designed corners.
    for (int cell = 1; cell <= kCells; ++cell) {
        const CellPlace p = cellPlace(cell);
        c.push_back({.kind = ControlKind::Prompt,
                     .name = cellNames[static_cast<std::size_t>(cell - 1)],
                     .x = p.x - 2,
                     .y = p.y - 1,
                     .w = 12,
                     .h = 10});
    }
    c.push_back({.kind = ControlKind::String,  // 61
                 .name = CalendarWindow::kDateLine,
                 .x = 13,
                 .y = 3,
                 .w = 108,
                 .h = 10,
                 .use = "LASTDATE",
                 .picture = "D4",
                 .bold = true});
    return c;
}

std::span<const ControlDecl> calendarControls() {
    static const std::vector<ControlDecl> decls = build();
    return decls;
}

// The marker drawn around the circled day.
class MarkerShape : public QWidget {
  public:
    explicit MarkerShape(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kMarkerFill);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

QFrame* panel(QWidget* parent, const char* name, const QRect& r) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Filled: where two panels overlap, the one lowered later lies under the other's face.
    f->setAutoFillBackground(true);
    f->setPalette(parent->window()->palette());
    f->setGeometry(r);
    f->lower();  // a background to the controls on it
    f->show();
    return f;
}

}  // namespace

ui::WindowDecl CalendarWindow::decl() {
    return {.procedure = "Calendar",
            .title = "Каледарь",
            .w = 127,
            .h = 134,
            .font = "MS Sans Serif",
            .fontSize = 8,
            .controls = calendarControls()};
}

CalendarWindow::CalendarWindow(ui::ThreadContext& thread, ui::WindowProcedure* caller,
                               std::string title, LONG startDate)
    : WindowProcedure(thread, caller, decl()), title_(std::move(title)), start_(startDate) {
    onAccepted(kChoose, [this] {
        choice_.chosen = true;
        closeWith(RequestCompleted);
    });
    onAccepted(kLeave, [this] { closeWith(RequestCancelled); });
    for (const ButtonDecl& b : kButtons)
        if (b.step)
            onAccepted(b.name, [this, step = b.step] {
                step(*state_);
                fill();
            });
    QPalette p = palette();
    p.setColor(QPalette::Window, kSilver);
    p.setColor(QPalette::Button, kSilver);
    p.setColor(QPalette::WindowText, kNavy);
    p.setColor(QPalette::ButtonText, kNavy);
    setPalette(p);
}

QLabel* CalendarWindow::cell(int cell) const {
    if (cell < 1 || cell > kCells || firstCell_ == 0) return nullptr;
    return qobject_cast<QLabel*>(control(firstCell_ + cell - 1));
}

void CalendarWindow::init() {
    state_.emplace(start_, today());
    bindVariable("LASTDATE", ui::FieldRef::of(LASTDATE));
}

void CalendarWindow::opened() {
    if (!title_.empty()) setWindowTitle(qs(title_));
    // Under the client area's style sheet a control takes the application's palette, not the
    // window's: each is given navy on silver itself (a declared colour stays).
    for (const ui::Control& c : controls()) {
        if (!c.widget) continue;
        QPalette p = c.widget->palette();
        p.setColor(QPalette::Window, kSilver);
        p.setColor(QPalette::Button, kSilver);
        if (c.decl->color == ui::Color::Default) {
            p.setColor(QPalette::WindowText, kNavy);
            p.setColor(QPalette::ButtonText, kNavy);
        }
        c.widget->setPalette(p);
    }
    firstCell_ = controlNumber(kFirstDay);
    for (const DayName& d : kDayNames)
        if (auto* l = controlAs<QLabel>(d.name)) l->setAlignment(Qt::AlignCenter);
    for (int i = 1; i <= kCells; ++i) cell(i)->setAlignment(Qt::AlignCenter);
    buildExtras();
    bindKeys();
    fill();
    if (QWidget* ok = control(kChoose)) ok->setFocus();
}

void CalendarWindow::buildExtras() {
    QWidget* client = clientArea();
    const ui::DialogUnits& u = units();
    panel(client, "?PANEL4", u.rect(2, 113, 122, 17));
    panel(client, "?PANEL2", u.rect(94, 20, 30, 78));
    panel(client, "?PANEL3", u.rect(2, 17, 95, 90));

    auto dropList = [&](const char* name, const char* spoken, int x) {
        auto* box = new QComboBox(client);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(QString::fromUtf8(spoken));  // not the entry it shows
        box->setMaxVisibleItems(12);
        // The designed 10 units are less than the list's text needs: it keeps its own height,
        // centred on the designed line, inside the panel around it.
        const QRect r = u.rect(x, 118, 45, 10);
        const int h = std::max(r.height(), box->sizeHint().height());
        box->setGeometry(r.x(), r.center().y() - h / 2, r.width(), h);
        box->show();
        return box;
    };
    dropYear_ = dropList("?DROPYEAR", "Год", 15);
    for (int year : state_->years()) dropYear_->addItem(QString::number(year));
    dropMonth_ = dropList("?DROPMONTH", "Месяц", 68);
    for (int month = 1; month <= 12; ++month)
        dropMonth_->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    connect(dropYear_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(state_->years().size())) return;
        state_->chooseYear(state_->years()[static_cast<std::size_t>(index)]);
        fill();
    });
    connect(dropMonth_, &QComboBox::activated, this, [this](int index) {
        state_->chooseMonth(index + 1);
        fill();
    });

    marker_ = new MarkerShape(client);
    marker_->setObjectName(QStringLiteral("?ELLIPSE"));
    marker_->stackUnder(cell(1));  // the day's number stands on it

    // Over the grid, above the cells: the clicks are the window's, not the cells'.
    region_ = new QWidget(client);
    region_->setObjectName(QStringLiteral("?DATESREGION"));
    region_->setGeometry(u.rect(7, 36, 85, 64));
    region_->installEventFilter(this);
    region_->raise();
    region_->show();
}

void CalendarWindow::bindKeys() {
    // The keys act wherever the focus is in the window, the drop-down lists included.
    for (const ButtonDecl& b : kButtons) {
        for (QKeyCombination key : b.keys) {
            if (key.key() == Qt::Key_unknown || key.toCombined() == 0) continue;
            auto* s = new QShortcut(QKeySequence(key), this);
            s->setContext(Qt::WindowShortcut);
            connect(s, &QShortcut::activated, this, [this, name = b.name] { post(name); });
        }
    }
}

void CalendarWindow::fill() {
    const calendar::MonthGrid& g = state_->grid();
    for (int i = 1; i <= kCells; ++i) {
        const int day = g.dayIn(i);
        cell(i)->setText(day > 0 ? QString::number(day) : QString());
    }
    // One cell at a time shows the inverted colour: the circled one.
    const int circled = state_->circledCell();
    if (inverted_ != 0 && inverted_ != circled) cell(inverted_)->setPalette(palette());
    if (QLabel* c = cell(circled)) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, inverted(kNavy));
        c->setPalette(p);
        inverted_ = circled;
        const CellPlace at = cellPlace(circled);
        marker_->setGeometry(units().rect(at.x - 2, at.y - 2, 12, 12));
        marker_->show();
    }
    LASTDATE = state_->lastDate();
    display();
    {
        const QSignalBlocker year(dropYear_);
        dropYear_->setCurrentIndex(state_->yearIndex());
    }
    {
        const QSignalBlocker month(dropMonth_);
        dropMonth_->setCurrentIndex(state_->monthIndex());
    }
}

void CalendarWindow::clickAt(QPoint regionPos) {
    // The hit test works in dialog units from the client origin, unrounded.
    const QPoint p = region_->mapTo(clientArea(), regionPos);
    const double x = p.x() * 4.0 / units().baseX();
    const double y = p.y() * 8.0 / units().baseY();
    if (state_->click(x, y)) fill();
}

bool CalendarWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == region_ && !isClosing()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) clickAt(e->position().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Chooses what the double click's first click circled.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) post(kChoose);
            return true;
        }
    }
    return WindowProcedure::eventFilter(watched, event);
}

void CalendarWindow::closeEvent(QCloseEvent* event) {
    closeBox_ = !isClosing();
    WindowProcedure::closeEvent(event);
}

void CalendarWindow::kill() {
    choice_.date = state_ ? state_->lastDate() : 0;
    if (choice_.chosen)
        choice_.result = 1;
    else
        choice_.result = closeBox_ ? choice_.date : 0;
    WindowProcedure::kill();
}

CalendarWindow* Calendar(ui::ThreadContext& thread, ui::WindowProcedure* caller,
                         std::string_view title, LONG startDate, CalendarDone done) {
    auto* window = new CalendarWindow(thread, caller, std::string(title), startDate);
    QPointer<CalendarWindow> w(window);
    ui::Done ended = [w, done = std::move(done)](BYTE) {
        // The window is still there: it is deleted once its end has been handed on.
        if (done && w) done(w->choice());
    };
    if (caller) {
        caller->runNested(window, ui::Request::None, std::move(ended));
    } else {
        window->run(std::move(ended));
    }
    return window;
}

}  // namespace pordex
