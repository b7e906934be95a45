#include "lists/ui/kbp_tab.h"

#include <vector>

#include "lists/list_choices.h"

namespace pordex::lists {
namespace {

using ui::Align;
using ui::button;
using ui::ControlDecl;
using ui::ControlKind;
using ui::entry;
using ui::prompt;

const std::vector<ControlDecl>& listControls() {
    static const std::vector<ControlDecl> c = {
        {.kind = ControlKind::List,
         .name = "?LIST",
         .x = 5,
         .y = 5,
         .w = 358,
         .h = 161,
         .use = "KBP",
         .columns = {{.header = "Номер",
                      .field = "KBP:NOMER",
                      .picture = "n_5",
                      .width = 25,
                      .align = Align::Right},
                     // Designed at 83 for a face with narrower digits: twenty digits would
                     // lose their first one.
                     {.header = "Счет",
                      .field = "KBP:N_SC_A",
                      .picture = "s20",
                      .width = 87,
                      .align = Align::Right,
                      .headerAlign = Align::Center},
                     {.header = "Банк",
                      .field = "KBP:N_BANK",
                      .picture = "s40",
                      .width = 144,
                      .headerAlign = Align::Center},
                     {.header = "Плательщик",
                      .field = "KBP:N_PLA",
                      .picture = "s60",
                      .width = 640,
                      .headerAlign = Align::Center}}},
        button("?SELECT", "&Выбрать для плат.документа", 3, 172, 127, 12),
        button("?INSERT", "&Добавить", 160, 173, 46, 12),
        button("?CHANGE", "&Изменить", 218, 172, 49, 12),
        button("?DELETE", "&Удалить", 274, 172, 43, 12),
        button("?CLOSE", "Закрыть", 325, 172, 40, 12),
    };
    return c;
}

const std::vector<ControlDecl>& formControls() {
    static const std::vector<ControlDecl> c = {
        prompt("Номер:", 4, 3),
        entry("?KBP:NOMER", "KBP:NOMER", "n_5", 35, 3),
        {.kind = ControlKind::String,
         .name = "?ActionMessage",
         .x = 78,
         .y = 1,
         .use = "ActionMessage",
         .picture = "s39"},
        prompt("Номер счета:", 4, 20),
        entry("?KBP:N_SC_A", "KBP:N_SC_A", "s20", 59, 20),
        prompt("ИНН:", 164, 20),
        entry("?KBP:INN_PLA", "KBP:INN_PLA", "s12", 183, 20),
        prompt("КПП:", 4, 34),
        entry("?KBP:KPP", "KBP:KPP", "s12", 26, 34),
        prompt("ОКАТО:", 89, 34),
        entry("?KBP:OKATO", "KBP:OKATO", "s11", 117, 34),
        prompt("Имя:", 4, 47),
        entry("?KBP:N_PLA", "KBP:N_PLA", "s160", 25, 47, 259),
        prompt("Банковские реквизиты", 97, 59),
        prompt("БИК:", 4, 68),
        entry("?KBP:MFO_A", "KBP:MFO_A", "s9", 30, 68),
        prompt("Корсчет:", 96, 70),
        entry("?KBP:K_SC_A", "KBP:K_SC_A", "s20", 130, 70),
        prompt("Имя:", 4, 86),
        entry("?KBP:N_BANK", "KBP:N_BANK", "s80", 30, 86, 251),
        button("?OK", "OK", 161, 106, 40, 12),
        button("?CANCEL", "Закрыть", 231, 105, 40, 12),
    };
    return c;
}

}  // namespace

ui::WindowDecl KbpTab::decl() {
    return {.procedure = "KBP_TAB",
            .title = "Список плательщиков",
            .x = 0,
            .y = 0,
            .w = 366,
            .h = 189,
            .controls = listControls()};
}

KbpTab::KbpTab(WindowThread& thread, ui::WindowProcedure* caller)
    : ReferenceList(thread, caller, decl(), "KBP",
                    {"?LIST", "?SELECT", "?INSERT", "?CHANGE", "?DELETE", "?CLOSE"},
                    [](ui::WindowProcedure& c) { return new KbpForm(threadOf(c), &c); }) {}

void KbpTab::choose() {
    choosePayer(dct().KBP, thread().handOver);
}

ui::WindowDecl KbpForm::decl() {
    return {.procedure = "kbp_form",
            .title = "Ввод- корректировка реквизитов плательщиков",
            .x = 18,
            .y = 5,
            .w = 289,
            .h = 123,
            .controls = formControls()};
}

KbpForm::KbpForm(WindowThread& thread, ui::WindowProcedure* caller)
    : ReferenceForm(thread, caller, decl(), "KBP") {}

KbpTab* KBP_TAB(ui::WindowProcedure& caller, ui::Done done) {
    return runList<KbpTab>(caller, std::move(done));
}

}  // namespace pordex::lists
