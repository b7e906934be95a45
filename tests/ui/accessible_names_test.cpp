#include <QAccessible>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/accessible_names.h"
#include "ui/test_windows.h"
#include "ui/ui_fixture.h"

namespace pordex::test {
namespace {

using ui::ControlDecl;
using ui::ControlKind;
using ui::spokenName;

ControlDecl at(ControlKind kind, std::string_view name, int x, int y, std::string_view text = {}) {
    return {.kind = kind, .name = name, .text = text, .x = x, .y = y};
}

ControlDecl promptAt(std::string_view text, int x, int y) {
    return at(ControlKind::Prompt, {}, x, y, text);
}

// Each case: a row of declarations and the name the one called "?T" gets.
struct NameCase {
    const char* what;
    std::vector<ControlDecl> controls;
    std::string expected;
};

TEST(SpokenName, ComesFromTheDeclarationTheCaptionOrThePromptBefore) {
    ControlDecl spokenEntry = at(ControlKind::Entry, "?T", 60, 10);
    spokenEntry.spoken = "Наименование банка плательщика";
    ControlDecl iconButton = at(ControlKind::Button, "?T", 60, 10);
    iconButton.tooltip = {"Вставить код VO для", "операций с нерезидентами"};
    ControlDecl hiddenSpin = at(ControlKind::Spin, "?S", 40, 10);
    hiddenSpin.hidden = true;
    const std::vector<NameCase> cases = {
        {"prompt before, trailing colon dropped",
         {promptAt("Сумма платежа:", 5, 10), at(ControlKind::Entry, "?T", 60, 10)},
         "Сумма платежа"},
        {"declared after the entry, a unit or two off the row",
         {at(ControlKind::Entry, "?T", 60, 10), promptAt("ИНН:", 40, 12)},
         "ИНН"},
        {"the nearest prompt on the left wins",
         {promptAt("(+Enter)", 10, 10), promptAt("Корсчет:", 40, 10),
          at(ControlKind::Entry, "?T", 60, 10)},
         "Корсчет"},
        {"a prompt to the right names nothing",
         {promptAt("(+Enter)", 90, 10), at(ControlKind::Entry, "?T", 60, 10)},
         ""},
        {"a prompt on the row above names nothing",
         {promptAt("Плательщик:", 5, 0), at(ControlKind::Entry, "?T", 5, 12)},
         ""},
        {"a control between takes the prompt for itself",
         {promptAt("Статус(101):", 5, 10), at(ControlKind::Spin, "?S", 40, 10),
          at(ControlKind::Entry, "?T", 60, 10)},
         ""},
        {"a hidden control between does not",
         {promptAt("Статус(101):", 5, 10), hiddenSpin, at(ControlKind::Entry, "?T", 60, 10)},
         "Статус(101)"},
        {"the declared name wins over the prompt",
         {promptAt("Банк:", 5, 10), spokenEntry},
         "Наименование банка плательщика"},
        {"a button's caption without its accelerator",
         {at(ControlKind::Button, "?T", 5, 10, "&Добавить")},
         "Добавить"},
        {"an icon button says its tooltip",
         {iconButton},
         "Вставить код VO для операций с нерезидентами"},
        {"a prompt does not name itself", {at(ControlKind::Prompt, "?T", 5, 10, "Итого:")}, ""},
    };
    for (const NameCase& c : cases) {
        std::size_t target = 0;
        while (target < c.controls.size() && c.controls[target].name != "?T") ++target;
        ASSERT_LT(target, c.controls.size()) << c.what;
        EXPECT_EQ(spokenName(c.controls, target), c.expected) << c.what;
    }
}

class AccessibleControlsTest : public UiTest {
  protected:
    // Every control the user works with has a name, and its description ends with the
    // control's own name.
    static void expectAllNamed(const ui::WindowProcedure& w) {
        for (const ui::Control& c : w.controls()) {
            if (!c.widget || !ui::mustBeNamed(*c.decl)) continue;
            QWidget* spoken = c.widget;
            if (auto* l = qobject_cast<ui::BrowseList*>(c.widget)) spoken = l->view();
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(spoken);
            ASSERT_NE(a, nullptr) << c.decl->name;
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << c.decl->name;
            EXPECT_TRUE(a->text(QAccessible::Description)
                            .endsWith(QString::fromUtf8(c.decl->name.data(),
                                                        qsizetype(c.decl->name.size()))))
                << c.decl->name;
        }
    }
};

TEST_F(AccessibleControlsTest, FormAndListWindowsHaveNoNamelessControl) {
    storeRecords(std::vector{payer(1, "ООО Ромашка")});
    auto* list = openIndependent<PayerList>();
    expectAllNamed(*list);
    // The list is named by its window; the entries of the form by their prompts.
    EXPECT_EQ(list->list()->view()->accessibleName(), "Список");
    auto* form = openIndependent<PayerForm>();
    expectAllNamed(*form);
    EXPECT_EQ(form->control("?KBP:N_PLA")->accessibleName(), "Имя");
}

TEST_F(AccessibleControlsTest, ListExposesRowsAndCellsWithoutTheirAlignmentBlanks) {
    storeRecords(std::vector{payer(7, "ООО Ромашка"), payer(12, "ЗАО Лютик")});
    auto* w = openIndependent<PayerList>();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w->list()->view());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* t = table->tableInterface();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 2);
    ASSERT_EQ(t->columnCount(), 2);
    EXPECT_EQ(t->cellAt(0, 0)->text(QAccessible::Name), "7");  // shown right-aligned
    EXPECT_EQ(t->cellAt(1, 1)->text(QAccessible::Name), "ЗАО Лютик");
    // A row a screen reader selects becomes the highlighted one, and the record follows it.
    ASSERT_TRUE(t->selectRow(1));
    EXPECT_EQ(w->list()->currentRow(), 1);
    EXPECT_EQ(+w->dct().KBP.NOMER, 12);
}

// A page tab says which page it is (a tab without a caption: the window's title) and says
// "focused" only while its bar has the focus, not whenever it is the current page.
TEST_F(AccessibleControlsTest, PageTabsAreNamedAndFocusedOnlyWithTheirBar) {
    static const std::vector<ControlDecl> controls = {
        {.kind = ControlKind::Sheet, .name = "?SHEET", .x = 0, .y = 0, .w = 150, .h = 80},
        {.kind = ControlKind::Tab, .name = "?TAB:1"},
        {.kind = ControlKind::Tab, .name = "?TAB:2", .text = "&Реквизиты"},
        {.kind = ControlKind::Button, .name = "?OK", .text = "OK", .x = 10, .y = 84, .w = 40}};
    WindowThread thread;
    auto* w = new ui::WindowProcedure(thread, nullptr,
                                      {.procedure = "tabs",
                                       .title = "Платежное поручение",
                                       .w = 150,
                                       .h = 100,
                                       .controls = controls});
    w->run();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    auto* sheet = w->controlAs<QTabWidget>("?SHEET");
    ASSERT_NE(sheet, nullptr);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(sheet->tabBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->childCount(), 2);
    QAccessibleInterface* first = bar->child(0);
    QAccessibleInterface* second = bar->child(1);
    EXPECT_EQ(first->role(), QAccessible::PageTab);
    EXPECT_EQ(first->text(QAccessible::Name), "Платежное поручение");
    EXPECT_EQ(second->text(QAccessible::Name), "Реквизиты");
    EXPECT_EQ(bar->indexOfChild(second), 1);
    EXPECT_EQ(first->parent(), bar);

    w->control("?OK")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->control("?OK")->hasFocus(); }));
    EXPECT_TRUE(first->state().selected);
    EXPECT_FALSE(first->state().focused);  // the button has the focus, not the tab
    EXPECT_FALSE(first->state().focusable);

    sheet->tabBar()->setFocusPolicy(Qt::StrongFocus);
    sheet->tabBar()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->tabBar()->hasFocus(); }));
    EXPECT_TRUE(first->state().focused);
    EXPECT_FALSE(second->state().focused);

    // A screen reader's press turns the page.
    QAccessibleActionInterface* press = second->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(sheet->currentIndex(), 1);
    EXPECT_TRUE(second->state().focused);
    EXPECT_FALSE(first->state().focused);
    w->closeWith(ui::WindowProcedure::RequestCancelled);
    flush();
}

// A message line is read as the message itself, whatever prompt stands before it: a name of
// its own would hide the message, and keep a screen reader from hearing it change.
TEST_F(AccessibleControlsTest, MessageLineIsReadAsItsMessage) {
    static const std::vector<ControlDecl> controls = {promptAt("Сообщение:", 2, 2),
                                                      {.kind = ControlKind::String,
                                                       .name = "?MES",
                                                       .x = 50,
                                                       .y = 2,
                                                       .w = 120,
                                                       .use = "MES",
                                                       .picture = "s30"}};
    Str<30> message;
    WindowThread thread;
    auto* w = new ui::WindowProcedure(
        thread, nullptr, {.procedure = "mes", .title = "Сообщения", .controls = controls});
    w->bindVariable("MES", ui::FieldRef::of(message));
    w->run();
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(w->control("?MES"));
    for (const char* text : {"Неверный ключ счета", "", "Нажмите ОК для записи в базу"}) {
        message = text;
        w->display();
        EXPECT_EQ(line->text(QAccessible::Name).trimmed(), QString::fromUtf8(text));
        EXPECT_EQ(line->text(QAccessible::Description), "?MES");
    }
    w->closeWith(ui::WindowProcedure::RequestCancelled);
    flush();
}

}  // namespace
}  // namespace pordex::test
