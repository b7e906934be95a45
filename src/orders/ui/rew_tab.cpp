#include "orders/ui/rew_tab.h"

#include <QLabel>
#include <QWidget>
#include <memory>
#include <vector>

#include "data/globals.h"
#include "orders/journal_search.h"
#include "orders/journal_state.h"
#include "orders/ui/update_rew.h"

namespace pordex {
namespace {

using ui::Align;
using ui::button;
using ui::Color;
using ui::ControlDecl;
using ui::ControlKind;
using ui::prompt;

// The search entries. The three below the first are declared at the default width, which for
// fifty characters would run under the buttons beside them: they take the first one's width.
ControlDecl searchEntry(std::string_view name, std::string_view use, int y, int h) {
    return {.kind = ControlKind::Entry,
            .name = name,
            .x = 153,
            .y = y,
            .w = 137,
            .h = h,
            .use = use,
            .picture = "s50"};
}

// A value of the detail panel: the field's whole length as text.
ControlDecl detail(std::string_view field, std::string_view picture, int x, int y, int w,
                   int h = 10) {
    return {.kind = ControlKind::String,
            .name = field,
            .x = x,
            .y = y,
            .w = w,
            .h = h,
            .use = field.substr(1),
            .picture = picture};
}

}  // namespace

const std::vector<ControlDecl>& RewTab::declaredControls() {
    // A search text typed alone rebuilds nothing: it counts from the next read of the list.
    const ui::Handler typed = ui::handler<&RewTab::searchTyped>();
    static const std::vector<ControlDecl> c = {
        prompt("Поиск по фрагменту имен", 2, 1, Color::Blue),
        prompt("Плательщика:", 100, 2),
        ui::on(searchEntry(kSearchPayer, "NAME_P", 2, 9), typed),
        prompt("Банка плательщика:", 79, 14),
        ui::on(searchEntry(kSearchPayerBank, "NAME_BNP", 14, 10), typed),
        prompt("Получателя:", 107, 25),
        ui::on(searchEntry(kSearchRecipient, "NAME_POL", 26, 9), typed),
        ui::on(searchEntry(kSearchPurpose, "NAME_N", 38, 9), typed),
        button(kFind, "Поиск", 295, 12, 59, 11, Color::Blue, ui::handler<&RewTab::find>()),
        button(kClearFind, "Сброс результатов поиска", 295, 24, 101, 14, Color::Purple,
               ui::handler<&RewTab::clearFind>()),
        prompt("Текущая дата:", 297, 2),
        // Designed at x 353 for a face whose digits are narrower; moved in so that the year
        // is not cut at the window's edge.
        {.kind = ControlKind::String,
         .name = kToday,
         .x = 350,
         .y = 0,
         .w = 46,
         .use = "T_DATA",
         .picture = "d6",
         .fontSize = 10},
        {.kind = ControlKind::Sheet, .name = "?CurrentTab", .x = 3, .y = 44, .w = 386, .h = 180},
        {.kind = ControlKind::Tab, .name = "?Tab:1"},
        prompt("Назначения платежа:", 75, 37),
        {.kind = ControlKind::List,
         .name = kList,
         .x = 0,
         .y = 58,
         .w = 376,
         .h = 151,
         .use = "REW",
         .status = "Browsing Records",
         .key = "KEY_4",
         .columns = {{.header = "Дата",
                      .field = "REW:D_DOK",
                      .picture = "d6",
                      .width = 44,
                      .align = Align::Left,
                      .indent = 3},
                     {.header = "Nдок",
                      .field = "REW:N_DOK",
                      .picture = "s5",
                      .width = 21,
                      .align = Align::Left},
                     {.header = "БИК банка",
                      .field = "REW:MFO_B",
                      .picture = "n09",
                      .width = 41,
                      .align = Align::Right,
                      .indent = 1,
                      .headerAlign = Align::Center},
                     {.header = "Л/с получателя",
                      .field = "REW:N_SC_B",
                      .picture = "s20",
                      .width = 85,
                      .align = Align::Left,
                      .headerAlign = Align::Center},
                     {.header = "Л/с плательщика",
                      .field = "REW:N_SC_A",
                      .picture = "s20",
                      .width = 85,
                      .align = Align::Left,
                      .headerAlign = Align::Center},
                     {.header = "Сумма",
                      .field = "REW:SUMMA",
                      .picture = "n18.2",
                      .width = 65,
                      .align = Align::Right,
                      .indent = 1,
                      .headerAlign = Align::Center}},
         .locator = true},
        button(kInsert, "&Добавить", 166, 211, 56, 11),
        button(kChange, "&Изменить", 229, 211, 51, 11),
        button(kDelete, "&Удалить", 283, 210, 45, 12),
        button(kClose, "Закрыть", 331, 211, 45, 10),
        {.kind = ControlKind::Group,
         .name = kDetails,
         .text = "Расшифровка платежа",
         .x = 1,
         .y = 226,
         .w = 395,
         .h = 78},
        prompt("От кого:", 3, 234, Color::Blue),
        detail(kPayer, "s160", 31, 234, 359),
        prompt("Банк:", 4, 244, Color::Blue),
        detail(kPayerBank, "s80", 25, 244, 367),
        prompt("Кому:", 3, 254, Color::Blue),
        detail(kRecipientBank, "s80", 23, 254, 360),
        detail(kRecipient, "s160", 3, 264, 389),
        prompt("За что:", 2, 273, Color::Blue),
        // Three lines: a purpose of 210 characters is shown whole, wrapped.
        detail(kPurpose, "s210", 26, 273, 368, 26),
    };
    return c;
}

ui::WindowDecl RewTab::decl() {
    return {.procedure = "rew_tab",
            .title = "Сводный журнал платежных поручений",
            .w = 396,
            .h = 305,
            .font = "MS Sans Serif",
            .fontSize = 8,
            .resizable = true,
            .controls = declaredControls()};
}

RewTab::RewTab(WindowThread& thread, ui::WindowProcedure* caller)
    : ProgramWindow(thread, caller, decl()), globals_(globals()) {
    Globals& g = globals_;
    bindVariable("NAME_P", ui::FieldRef::of(g.NAME_P));
    bindVariable("NAME_BNP", ui::FieldRef::of(g.NAME_BNP));
    bindVariable("NAME_POL", ui::FieldRef::of(g.NAME_POL));
    bindVariable("NAME_N", ui::FieldRef::of(g.NAME_N));
    bindVariable("T_DATA", ui::FieldRef::of(T_DATA_));
}

ui::BrowseList* RewTab::list() const {
    return controlAs<ui::BrowseList>(kList);
}

void RewTab::init() {
    // KBP stays open for the form, which reads and adds payers.
    dct().Relate.REW.open();
    dct().Relate.KBP.open();
    filesOpen_ = true;
    journal::opened(thread().form);
}

void RewTab::opened() {
    ui::BrowseList* l = list();
    l->setInsertButton(kInsert);
    l->setChangeButton(kChange);
    l->setDeleteButton(kDelete);
    l->setUpdateProcedure([](ui::WindowProcedure& caller) -> ui::WindowProcedure* {
        return new UpdateRewWindow(threadOf(caller), &caller);
    });
    // The keys, the context menu and double click open the form too: what the form reads first
    // is set here, whichever way it was asked for.
    connect(l, &ui::BrowseList::aboutToAsk, this, [this](Request request) {
        if (request == Request::Insert) journal::beforeInsert(thread().handOver);
        if (request == Request::Delete) journal::beforeDelete(thread().form);
    });
    // The list has read its page again around the order the form left: the rest of the reset.
    connect(l, &ui::BrowseList::asked, this, [this](Request, BYTE) {
        if (isClosing()) return;
        resetSteps();
        display();
    });
    setCancelControl(kClose);
    // A group's frame runs through the middle of its title, so the first line of the panel,
    // designed just below the title, stays clear of it.
    if (QWidget* g = control(kDetails)) {
        g->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 4px; padding: 0px 1px; }"));
        g->setFont(font());
    }
    if (auto* purpose = controlAs<QLabel>(kPurpose)) purpose->setWordWrap(true);
    takeSearch();
}

void RewTab::resetSteps() {
    T_DATA_ = journal::reset(thread().form);
    takeSearch();
}

void RewTab::reset(bool force) {
    if (!acceptingAll()) resetSteps();
    WindowProcedure::reset(force);
}

void RewTab::takeSearch() {
    if (ui::BrowseList* l = list()) l->setFilter(JournalSearch::fromGlobals(globals_).filter());
}

void RewTab::searchTyped() {
    takeSearch();
}

void RewTab::find() {
    updateVariables();
    takeSearch();
    list()->refresh();
}

void RewTab::clearFind() {
    updateVariables();
    clearSearchTexts(globals_);
    takeSearch();
    display();
    list()->refresh();
}

void RewTab::kill() {
    if (!filesOpen_) return;
    filesOpen_ = false;
    dct().Relate.KBP.close();
    dct().Relate.REW.close();
}

RewTab* REW_TAB() {
    return startOnNewThread<RewTab>();
}

}  // namespace pordex
