#include "lists/ui/pol_tab.h"

#include <QEvent>
#include <QTabWidget>
#include <vector>

#include "lists/list_choices.h"
#include "lists/record_checks.h"

namespace pordex::lists {
namespace {

using ui::Align;
using ui::button;
using ui::ControlDecl;
using ui::ControlKind;
using ui::entry;
using ui::prompt;

ControlDecl sheetButton(std::string_view name, std::string_view text, int x) {
    return button(name, text, x, 148, name == "?SELECT:2" ? 111 : 45, 14);
}

ControlDecl sheetPrompt(std::string_view text, int x, int y) {
    return prompt(text, x, y);
}

ControlDecl sheetEntry(std::string_view field, std::string_view picture, int x, int y, int w = -1) {
    return entry(field, field.substr(1), picture, x, y, w);
}

const std::vector<ControlDecl>& listControls() {
    static const std::vector<ControlDecl> c = {
        {.kind = ControlKind::Sheet, .name = "?CURRENTTAB", .x = 4, .y = 4, .w = 350, .h = 162},
        {.kind = ControlKind::Tab, .name = "?TAB:1"},
        {.kind = ControlKind::List,
         .name = "?BROWSE:1",
         .x = 8,
         .y = 20,
         .w = 342,
         .h = 124,
         .use = "POL",
         .key = "KEY_1",
         .columns = {{.header = "Номер",
                      .field = "POL:NOMER",
                      .picture = "n_4",
                      .width = 23,
                      .align = Align::Right},
                     {.header = "Имя",
                      .field = "POL:N_POL",
                      .picture = "s80",
                      .width = 80,
                      .headerAlign = Align::Center}},
         .locator = true},
        sheetButton("?SELECT:2", "&Выбрать для плат.документа", 10),
        sheetButton("?INSERT:3", "&Добавить", 207),
        sheetButton("?CHANGE:3", "&Изменить", 256),
        sheetButton("?DELETE:3", "&Удалить", 305),
        button("?CLOSE", "Закрыть", 260, 170, 45, 14),
    };
    return c;
}

const std::vector<ControlDecl>& formControls() {
    static const std::vector<ControlDecl> c = {
        {.kind = ControlKind::Sheet, .name = "?CURRENTTAB", .x = 4, .y = 4, .w = 350, .h = 122},
        {.kind = ControlKind::Tab, .name = "?TAB:1"},
        sheetPrompt("Номер:", 12, 20),
        sheetEntry("?POL:NOMER", "n_4", 65, 20),
        sheetPrompt("Имя:", 12, 34),
        sheetEntry("?POL:N_POL", "s160", 65, 34, 285),
        sheetPrompt("ИНН:", 12, 48),
        sheetEntry("?POL:INN_POL", "s12", 65, 48, 52),
        sheetPrompt("КПП:", 125, 47),
        sheetEntry("?POL:KPP", "s12", 145, 46),
        sheetPrompt("ОКАТО:", 208, 47),
        sheetEntry("?POL:OKATO", "s8", 239, 46),
        sheetPrompt("N счета:", 12, 62),
        sheetEntry("?POL:N_SC", "s20", 65, 62, 84),
        sheetPrompt("Банковские реквизиты:", 24, 74),
        sheetPrompt("Б И К :", 13, 87),
        sheetEntry("?POL:BIK", "s9", 65, 86, 40),
        sheetPrompt("Корсчет:", 13, 103),
        sheetEntry("?POL:KOR_SC", "s20", 65, 100, 84),
        sheetPrompt("Имя банка:", 13, 114),
        sheetEntry("?POL:N_BANK", "s60", 66, 114, 284),
        button("?OK", "OK", 210, 130, 45, 14),
        button("?CANCEL", "Закрыть", 261, 130, 45, 14),
        {.kind = ControlKind::String,
         .name = "?MES",
         .x = 6,
         .y = 132,
         .w = 200,
         .h = 10,
         .use = "MES",
         .picture = "s50",
         .color = ui::Color::Red},
    };
    return c;
}

// One untitled tab: the sheet is a frame, with no tab to choose.
void frameOnly(ui::WindowProcedure& w) {
    if (auto* sheet = w.controlAs<QTabWidget>("?CURRENTTAB")) {
        sheet->setTabBarAutoHide(true);
        sheet->setFocusPolicy(Qt::NoFocus);
    }
}

}  // namespace

ui::WindowDecl PolTab::decl() {
    return {.procedure = "pol_tab",
            .title = "Список стандартных получателей платежей",
            .w = 358,
            .h = 188,
            .resizable = true,
            .controls = listControls()};
}

PolTab::PolTab(WindowThread& thread, ui::WindowProcedure* caller)
    : ReferenceList(thread, caller, decl(), "POL",
                    {"?BROWSE:1", "?SELECT:2", "?INSERT:3", "?CHANGE:3", "?DELETE:3", "?CLOSE"},
                    [](ui::WindowProcedure& c) { return new UpdatePolWindow(threadOf(c), &c); }) {}

void PolTab::opened() {
    ReferenceList::opened();
    frameOnly(*this);
}

void PolTab::choose() {
    chooseRecipient(dct().POL, thread().handOver);
}

ui::WindowDecl UpdatePolWindow::decl() {
    return {.procedure = "UpdatePol",
            .title = "Ввод-корректировка списка стандартных получателей",
            .w = 358,
            .h = 148,
            .resizable = true,
            .controls = formControls()};
}

UpdatePolWindow::UpdatePolWindow(WindowThread& thread, ui::WindowProcedure* caller)
    : ReferenceForm(thread, caller, decl(), "POL") {}

void UpdatePolWindow::opened() {
    ReferenceForm::opened();
    frameOnly(*this);
    setWindowTitle(QString::fromUtf8(ActionMessage.utf8().c_str()));
    if (QWidget* number = control("?POL:NOMER")) {
        number->installEventFilter(this);
        // The focus starts here: the offer is made at once.
        number->setFocus();
        propose();
    }
}

bool UpdatePolWindow::completion() {
    return shown(checkRecipient(dct().POL));
}

void UpdatePolWindow::propose() {
    if (isClosing() || dct().POL.NOMER != 0) return;
    dct().POL.NOMER = proposedRecipientNumber(dct().Access.POL);
    display();
}

bool UpdatePolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == control("?POL:NOMER")) {
        // What the user typed elsewhere is kept: the offer only fills the number.
        updateVariables();
        propose();
    }
    return ReferenceForm::eventFilter(watched, event);
}

PolTab* POL_TAB(ui::WindowProcedure& caller, ui::Done done) {
    return runList<PolTab>(caller, std::move(done));
}

}  // namespace pordex::lists
