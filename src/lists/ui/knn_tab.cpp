#include "lists/ui/knn_tab.h"

#include <vector>

#include "lists/list_choices.h"

namespace pordex::lists {
namespace {

using ui::button;
using ui::ControlDecl;
using ui::ControlKind;
using ui::entry;
using ui::prompt;

ControlDecl explanation(std::string_view name, int x, int y) {
    return {.kind = ControlKind::String,
            .name = name,
            .x = x,
            .y = y,
            .w = 285,
            .h = 10,
            .use = name.substr(1),
            .picture = "s70"};
}

const std::vector<ControlDecl>& listControls() {
    static const std::vector<ControlDecl> c = {
        {.kind = ControlKind::List,
         .name = "?LIST",
         .x = 5,
         .y = 5,
         .w = 58,
         .h = 100,
         .use = "KNN",
         .columns = {{.header = "Код", .field = "KNN:KOD", .picture = "n05b", .width = 28}}},
        {.kind = ControlKind::Group,
         .name = "?GROUP1",
         .text = " Расшифровка кода",
         .x = 69,
         .y = 6,
         .w = 291,
         .h = 47},
        explanation("?KNN:N1", 73, 13),
        explanation("?KNN:N2", 73, 22),
        explanation("?KNN:N3", 73, 31),
        explanation("?KNN:N4", 72, 40),
        button("?SELECT", "&Выбрать для плат.документа", 5, 111, 122, 12),
        button("?INSERT", "&Добавить", 79, 125, 43, 12),
        button("?CHANGE", "&Изменить", 131, 124, 48, 12),
        button("?DELETE", "&Удалить", 186, 124, 44, 12),
        button("?CLOSE", "Закрыть", 235, 124, 42, 12),
    };
    return c;
}

// The lines of the explanation stand under one prompt: each is named for a screen reader.
ControlDecl spokenEntry(std::string_view name, std::string_view use, int x, int y,
                        std::string_view spoken) {
    ControlDecl d = entry(name, use, "s70", x, y, 292);
    d.spoken = spoken;
    return d;
}

const std::vector<ControlDecl>& formControls() {
    static const std::vector<ControlDecl> c = {
        button("?OK", "OK", 181, 83, 40, 12),
        button("?CANCEL", "Закрыть", 231, 83, 40, 12),
        {.kind = ControlKind::String,
         .name = "?ACTIONMESSAGE",
         .x = 72,
         .y = 2,
         .use = "ActionMessage",
         .picture = "s40"},
        prompt("Код:", 4, 9),
        entry("?KNN:KOD", "KNN:KOD", "n05b", 20, 8),
        {.kind = ControlKind::Prompt, .text = "Расшифровка:", .x = 4, .y = 19, .w = 52, .h = 10},
        spokenEntry("?KNN:N1", "KNN:N1", 2, 29, "Расшифровка, строка 1"),
        spokenEntry("?KNN:N2", "KNN:N2", 2, 41, "Расшифровка, строка 2"),
        spokenEntry("?KNN:N3", "KNN:N3", 0, 55, "Расшифровка, строка 3"),
        spokenEntry("?KNN:N4", "KNN:N4", 2, 68, "Расшифровка, строка 4"),
    };
    return c;
}

}  // namespace

ui::WindowDecl KnnTab::decl() {
    return {.procedure = "knn_tab",
            .title = "Выбор кода VO для операций с нерезидентами ",
            .x = 0,
            .y = 0,
            .w = 363,
            .h = 140,
            .controls = listControls()};
}

KnnTab::KnnTab(WindowThread& thread, ui::WindowProcedure* caller)
    : ReferenceList(thread, caller, decl(), "KNN",
                    {"?LIST", "?SELECT", "?INSERT", "?CHANGE", "?DELETE", "?CLOSE"},
                    [](ui::WindowProcedure& c) { return new KnnForm(threadOf(c), &c); }) {}

void KnnTab::choose() {
    chooseVoCode(dct().KNN, thread().handOver);
}

ui::WindowDecl KnnForm::decl() {
    return {.procedure = "knn_form",
            .title = "Ввод-корректировка кодов KNF-неконвертируемые счета",
            .x = 18,
            .y = 5,
            .w = 301,
            .h = 99,
            .controls = formControls()};
}

KnnForm::KnnForm(WindowThread& thread, ui::WindowProcedure* caller)
    : ReferenceForm(thread, caller, decl(), "KNN") {}

void KnnForm::opened() {
    ReferenceForm::opened();
    if (QWidget* ok = control("?OK")) ok->setFocus();  // Enter saves at once
}

KnnTab* KNN_TAB(ui::WindowProcedure& caller, ui::Done done) {
    return runList<KnnTab>(caller, std::move(done));
}

}  // namespace pordex::lists
