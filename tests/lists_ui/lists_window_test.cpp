#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "lists/ui/kbp_tab.h"
#include "lists/ui/knn_tab.h"
#include "lists/ui/pol_tab.h"
#include "orders_ui/order_window_test.h"
#include "orders_ui/update_rew_fixture.h"
#include "support/type_text.h"

namespace pordex {
namespace {

using lists::KbpForm;
using lists::KbpTab;
using lists::KnnForm;
using lists::KnnTab;
using lists::PolTab;
using lists::ReferenceList;
using lists::UpdatePolWindow;
using test::readRecords;
using test::storeRecords;
using ui::WindowProcedure;

// The window a list is called from: the payment-order form or the main menu in the program.
struct Host : WindowProcedure {
    Host(WindowThread& t, WindowProcedure* caller)
        : WindowProcedure(t, caller, {.procedure = "host", .title = "host", .w = 60, .h = 20}) {}
};

std::string repeated(std::string_view piece, std::size_t n) {
    std::string s;
    while (n--) s += piece;
    return s;
}

KnnRecord voCode(LONG kod, std::string_view n1 = {}, std::string_view n4 = {}) {
    KnnRecord r{};
    r.KOD = kod;
    r.N1 = n1;
    r.N2 = "";
    r.N3 = "";
    r.N4 = n4;
    return r;
}

class ListsWindowTest : public test::OrderWindowTest {
  public:
    // Runs a list nested on the host window, or on a host of its own on the thread `on`.
    template <class W>
    W* openList(WindowThread* on = nullptr) {
        WindowProcedure* caller = host_;
        if (on) {
            caller = new Host(*on, nullptr);
            caller->run();
        }
        response_ = 0;
        auto* w = new W(threadOf(*caller), caller);
        caller->runNested(w, Request::None, [this](BYTE r) { response_ = r; });
        flush();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }

  protected:
    void SetUp() override {
        OrderWindowTest::SetUp();
        host_ = new Host(thread_, nullptr);
        host_->run();
    }

    // The list's rows, one text a row: its cells joined by "|".
    static std::vector<std::string> rows(ReferenceList* l) {
        std::vector<std::string> out;
        ui::BrowseModel* m = l->list()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::string row;
            for (int c = 0; c < m->columnCount(); ++c) {
                if (c) row += "|";
                row += m->data(m->index(r, c), Qt::DisplayRole).toString().toStdString();
            }
            out.push_back(row);
        }
        return out;
    }
    static void key(ReferenceList* l, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(l->list()->view(), static_cast<Qt::Key>(k), mods);
        flush();
    }
    static WindowProcedure* form(WindowProcedure* w) { return w->nestedWindow(); }
    static bool isOpen(QPointer<WindowProcedure> w) { return w && !w->isClosing(); }

    WindowThread thread_;
    QPointer<Host> host_;
    BYTE response_ = 0;
};

// ------------------------------------------------------------------ payers

TEST_F(ListsWindowTest, PayersAreListedInFileOrderWithLongTextsCut) {
    KbpRecord longOne = test::payer(3, "40702810000000000003", repeated("Я", 160));
    longOne.N_BANK = repeated("Б", 80);
    storeRecords(std::vector{longOne, test::payer(0, "40702810000000000000", "ООО Ноль"),
                             test::payer(1, "40702810000000000001", "ООО Один")});
    KbpTab* l = openList<KbpTab>();
    EXPECT_EQ(l->windowTitle(), "Список плательщиков");
    QHeaderView* header = l->list()->view()->horizontalHeader();
    std::vector<std::string> headers;
    for (int c = 0; c < header->count(); ++c)
        headers.push_back(l->list()
                              ->model()
                              ->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                              .toString()
                              .toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"Номер", "Счет", "БИК", "Банк", "Плательщик"}));
    // Not sorted by number; number 0 listed too; the bank's BIK, its name's first 40 and the
    // payer's first 60.
    EXPECT_EQ(rows(l),
              (std::vector<std::string>{
                  "3|40702810000000000003|041234567|" + repeated("Б", 40) + "|" + repeated("Я", 60),
                  "0|40702810000000000000|041234567|ПАО \"БАНК ПЛАТЕЛЬЩИКА\"|ООО Ноль",
                  "1|40702810000000000001|041234567|ПАО \"БАНК ПЛАТЕЛЬЩИКА\"|ООО Один"}));
    // The buffer follows the highlight and holds the whole texts.
    EXPECT_EQ(thread_.dct.KBP.N_PLA.utf8(), repeated("Я", 160));
    key(l, Qt::Key_Down);
    key(l, Qt::Key_Down);
    EXPECT_EQ(SHORT{thread_.dct.KBP.NOMER}, 1);

    // A double click changes the row: the list stays, nothing is chosen.
    QAbstractItemView* v = l->list()->view();
    const QPoint first = v->visualRect(l->list()->model()->index(0, 1)).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, first);
    flush();
    auto* f = qobject_cast<KbpForm*>(form(l));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->request(), Request::Change);
    EXPECT_EQ(shown(f, "?ActionMessage"), "Изменить???");
    EXPECT_EQ(f->windowTitle(), "Ввод- корректировка реквизитов плательщиков");
    EXPECT_EQ(shown(f, "?KBP:N_PLA"), QString::fromStdString(repeated("Я", 160)));
    press(f, "?CANCEL");
    EXPECT_FALSE(l->isClosing());
    EXPECT_EQ(thread_.handOver.PLAT, 0);

    // Enter selects the highlighted payer.
    key(l, Qt::Key_End);
    key(l, Qt::Key_Return);
    EXPECT_EQ(response_, WindowProcedure::RequestCompleted);
    EXPECT_EQ(thread_.handOver.PLAT, 1);
}

// Insert, a number the key refuses, and delete, through the form the list opens.
TEST_F(ListsWindowTest, PayerFormSavesWholeTextsAndKeepsWhatWasTypedWhenRefused) {
    storeRecords(std::vector{test::payer(2, "40702810000000000002", "ООО Два")});
    KbpTab* l = openList<KbpTab>();
    key(l, Qt::Key_Insert);
    QPointer<WindowProcedure> f = form(l);
    ASSERT_TRUE(qobject_cast<KbpForm*>(f));
    EXPECT_EQ(shown(f, "?ActionMessage"), "Добавить???");
    const QString name = QString::fromStdString(repeated("Ю", 159) + "Z");
    const QString bank = QString::fromStdString(repeated("Ш", 79) + "Q");
    fill(f, "?KBP:NOMER", "5");
    fill(f, "?KBP:N_PLA", name);
    fill(f, "?KBP:N_BANK", bank);
    fill(f, "?KBP:MFO_A", "041234567");
    press(f, "?OK");
    EXPECT_FALSE(isOpen(f));
    std::vector<KbpRecord> stored = readRecords<KbpRecord>();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(SHORT{stored[1].NOMER}, 5);
    EXPECT_EQ(QString::fromStdString(stored[1].N_PLA.utf8()), name);
    EXPECT_EQ(QString::fromStdString(stored[1].N_BANK.utf8()), bank);
    EXPECT_EQ(rows(l).size(), 2u);
    EXPECT_EQ(SHORT{thread_.dct.KBP.NOMER}, 5);  // the new payer is highlighted

    // Number 2 is taken: the file manager's message, and the form keeps what was typed.
    press(l, "?INSERT");
    f = form(l);
    fill(f, "?KBP:NOMER", "2");
    fill(f, "?KBP:N_PLA", "ООО Повтор");
    press(f, "?OK");
    EXPECT_FALSE(messages_->titles().empty());
    ASSERT_TRUE(isOpen(f));
    EXPECT_EQ(shown(f, "?KBP:NOMER"), "2");
    EXPECT_EQ(shown(f, "?KBP:N_PLA"), "ООО Повтор");
    // "Закрыть" leaves without a question and without saving.
    press(f, "?CANCEL");
    EXPECT_FALSE(isOpen(f));
    EXPECT_EQ(readRecords<KbpRecord>().size(), 2u);

    // Delete asks nothing beyond the form's OK.
    key(l, Qt::Key_Home);
    key(l, Qt::Key_Delete);
    f = form(l);
    EXPECT_EQ(shown(f, "?ActionMessage"), "Удалить???");
    press(f, "?OK");
    stored = readRecords<KbpRecord>();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(SHORT{stored[0].NOMER}, 5);
    EXPECT_EQ(rows(l).size(), 1u);
}

// OK stores only details a bank would take: a failure names the field on the form's message
// line, moves the focus there and keeps the form open with what was typed.
TEST_F(ListsWindowTest, PayerAndRecipientFormsCheckWhatTheyStore) {
    const struct {
        const char* control;
        const char* wrong;
        const char* message;
        const char* right;
    } payerSteps[] = {
        {"?KBP:N_SC_A", "40702810938000000002", "Некорр.счет плательщ.(по ключу)",
         "40702810938000000001"},
        {"?KBP:INN_PLA", "1234567890", "ИНН плательщика: ошибка контр. цифры", "7707083893"},
        {"?KBP:KPP", "77360100", "КПП плательщика (102): 0 или 9 знаков", "773601001"},
    };
    const struct {
        const char* control;
        const char* wrong;
        const char* message;
        const char* right;
    } recipientSteps[] = {
        {"?POL:INN_POL", "5001007328", "ИНН получателя: ошибка контр. цифры", "500100732259"},
        {"?POL:KPP", "500101001", "КПП получателя (103) у ИП: 0", "0"},
        {"?POL:N_SC", "40702810938000000002", "Некорр.счет п/плат.(по ключу)",
         "40702810200000000001"},
    };

    KbpTab* payers = openList<KbpTab>();
    key(payers, Qt::Key_Insert);
    QPointer<WindowProcedure> f = form(payers);
    fill(f, "?KBP:NOMER", "1");
    fill(f, "?KBP:N_PLA", "ООО Ромашка");
    fill(f, "?KBP:MFO_A", "044525225");
    for (const auto& s : payerSteps) fill(f, s.control, QString::fromUtf8(s.wrong));
    for (const auto& s : payerSteps) {
        SCOPED_TRACE(s.control);
        press(f, "?OK");
        ASSERT_TRUE(isOpen(f));
        EXPECT_EQ(shown(f, "?MES"), QString::fromUtf8(s.message));
        EXPECT_TRUE(f->control("?MES")->property("flashing").toBool());
        EXPECT_EQ(QApplication::focusWidget(), f->control(s.control));
        EXPECT_EQ(shown(f, s.control), QString::fromUtf8(s.wrong));
        EXPECT_EQ(shown(f, "?KBP:N_PLA"), "ООО Ромашка");
        EXPECT_TRUE(readRecords<KbpRecord>().empty());
        fill(f, s.control, QString::fromUtf8(s.right));
    }
    press(f, "?OK");
    EXPECT_FALSE(isOpen(f));
    ASSERT_EQ(readRecords<KbpRecord>().size(), 1u);
    EXPECT_EQ(readRecords<KbpRecord>()[0].INN_PLA.utf8(), "7707083893");
    press(payers, "?CLOSE");

    PolTab* recipients = openList<PolTab>();
    press(recipients, "?INSERT:3");
    f = form(recipients);
    fill(f, "?POL:N_POL", "ИП Получатель");
    fill(f, "?POL:BIK", "044525225");
    for (const auto& s : recipientSteps) fill(f, s.control, QString::fromUtf8(s.wrong));
    for (const auto& s : recipientSteps) {
        SCOPED_TRACE(s.control);
        press(f, "?OK");
        ASSERT_TRUE(isOpen(f));
        EXPECT_EQ(shown(f, "?MES"), QString::fromUtf8(s.message));
        EXPECT_EQ(QApplication::focusWidget(), f->control(s.control));
        EXPECT_EQ(shown(f, s.control), QString::fromUtf8(s.wrong));
        EXPECT_TRUE(readRecords<PolRecord>().empty());
        fill(f, s.control, QString::fromUtf8(s.right));
    }
    press(f, "?OK");
    EXPECT_FALSE(isOpen(f));
    ASSERT_EQ(readRecords<PolRecord>().size(), 1u);

    // A record stored before the checks, with a wrong key, can still be deleted.
    press(recipients, "?CLOSE");
    storeRecords(std::vector{test::recipient(2, "40702810938000000002")});
    recipients = openList<PolTab>();
    key(recipients, Qt::Key_End);
    key(recipients, Qt::Key_Delete);
    f = form(recipients);
    press(f, "?OK");
    EXPECT_FALSE(isOpen(f));
    EXPECT_EQ(readRecords<PolRecord>().size(), 1u);
}

// The history key puts back the field of the record saved last through the same form on the
// same thread: Ctrl with the apostrophe key, which is "Э" on a Russian layout.
TEST_F(ListsWindowTest, HistoryKeyIsPerThreadInAllThreeForms) {
    struct Case {
        std::function<ReferenceList*(ListsWindowTest&, WindowThread*)> open;
        std::string_view number, text;
    };
    const Case cases[] = {
        {[](ListsWindowTest& t, WindowThread* on) { return t.openList<KbpTab>(on); }, "?KBP:NOMER",
         "?KBP:N_PLA"},
        {[](ListsWindowTest& t, WindowThread* on) { return t.openList<PolTab>(on); }, "?POL:NOMER",
         "?POL:N_POL"},
        {[](ListsWindowTest& t, WindowThread* on) { return t.openList<KnnTab>(on); }, "?KNN:KOD",
         "?KNN:N1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        ReferenceList* l = c.open(*this, nullptr);
        key(l, Qt::Key_Insert);
        WindowProcedure* f = form(l);
        fill(f, c.number, "7");
        fill(f, c.text, "Сохранено последним");
        press(f, "?OK");
        for (const auto& [k, text] : {std::pair{Qt::Key_Apostrophe, QString("'")},
                                      std::pair{static_cast<Qt::Key>(0x042D), QString("Э")}}) {
            key(l, Qt::Key_Insert);
            f = form(l);
            QWidget* e = f->control(c.text);
            e->setFocus();
            QTest::sendKeyEvent(QTest::KeyAction::Click, e, k, text, Qt::ControlModifier);
            EXPECT_EQ(shown(f, c.text), "Сохранено последним");
            press(f, "?CANCEL");
        }
        press(l, "?CLOSE");

        // Another thread has saved nothing yet: the key gives an empty value.
        WindowThread other;
        l = c.open(*this, &other);
        key(l, Qt::Key_Insert);
        f = form(l);
        fill(f, c.text, "Набрано");
        QTest::keyClick(f->control(c.text), Qt::Key_Apostrophe, Qt::ControlModifier);
        EXPECT_EQ(shown(f, c.text), "");
        WindowProcedure::closeAll();
        flush();
        host_ = new Host(thread_, nullptr);
        host_->run();
    }
}

// ------------------------------------------------------------------ all three lists

struct ListCase {
    const char* name;
    std::function<ReferenceList*(ListsWindowTest&)> open;
    std::string_view select;
    LONG HandOver::*chosen;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryListTest : public ListsWindowTest, public ::testing::WithParamInterface<ListCase> {};

// On an empty list change and delete are off and select closes the list handing over 0; the
// form then takes nothing.
TEST_P(EveryListTest, SelectOnAnEmptyListHandsOverNothing) {
    const ListCase& c = GetParam();
    thread_.handOver.*c.chosen = 5;
    ReferenceList* l = c.open(*this);
    EXPECT_TRUE(l->list()->isEmpty());
    for (const char* name : {"?CHANGE", "?DELETE", "?CHANGE:3", "?DELETE:3"})
        if (QWidget* b = l->control(name)) {
            EXPECT_FALSE(b->isEnabled()) << name;
        }
    press(l, c.select);
    EXPECT_EQ(response_, WindowProcedure::RequestCompleted);
    EXPECT_EQ(thread_.handOver.*c.chosen, 0);
}

// "Закрыть" after moving the highlight leaves the hand-over as it was.
TEST_P(EveryListTest, CloseKeepsTheHandOver) {
    const ListCase& c = GetParam();
    storeRecords(std::vector{test::payer(1, "1"), test::payer(2, "2")});
    storeRecords(std::vector{test::recipient(1, "1"), test::recipient(2, "2")});
    storeRecords(std::vector{voCode(1), voCode(2)});
    thread_.handOver.*c.chosen = 7;
    ReferenceList* l = c.open(*this);
    key(l, Qt::Key_Down);
    press(l, "?CLOSE");
    EXPECT_EQ(response_, WindowProcedure::RequestCancelled);
    EXPECT_EQ(thread_.handOver.*c.chosen, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EveryListTest,
    ::testing::Values(ListCase{"Payers", [](ListsWindowTest& t) { return t.openList<KbpTab>(); },
                               "?SELECT", &HandOver::PLAT},
                      ListCase{"Recipients",
                               [](ListsWindowTest& t) { return t.openList<PolTab>(); }, "?SELECT:2",
                               &HandOver::K_POL},
                      ListCase{"VoCodes", [](ListsWindowTest& t) { return t.openList<KnnTab>(); },
                               "?SELECT", &HandOver::KNN1}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ recipients

TEST_F(ListsWindowTest, RecipientsByNumberWithLocatorAndProposal) {
    storeRecords(std::vector{test::recipient(5, "5", "ООО Пять"), test::recipient(1, "1"),
                             test::recipient(0, "0", "ООО Ноль"),
                             test::recipient(2, "2", repeated("Ж", 160))});
    PolTab* l = openList<PolTab>();
    EXPECT_EQ(l->windowTitle(), "Список стандартных получателей платежей");
    // By number; number 0 is outside the key; the name's first 80 characters.
    EXPECT_EQ(rows(l), (std::vector<std::string>{"1|ООО Получатель", "2|" + repeated("Ж", 80),
                                                 "5|ООО Пять"}));
    key(l, Qt::Key_3);
    EXPECT_EQ(SHORT{thread_.dct.POL.NOMER}, 5);
    // Enter chooses, as in the payers' list; the list closes and may be gone at once.
    const QPointer<PolTab> chosen = l;
    key(l, Qt::Key_Return);
    EXPECT_TRUE(!chosen || chosen->isClosing());
    EXPECT_EQ(thread_.handOver.K_POL, 5);
    flush();
    l = openList<PolTab>();

    // A new recipient is offered a number at once: by count 5, which is taken, so 6.
    key(l, Qt::Key_Insert);
    QPointer<WindowProcedure> f = form(l);
    ASSERT_TRUE(qobject_cast<UpdatePolWindow*>(f));
    EXPECT_EQ(f->windowTitle(), "Добавить???");
    EXPECT_TRUE(f->control("?POL:NOMER")->hasFocus());
    EXPECT_EQ(shown(f, "?POL:NOMER"), "6");
    // Erased to 0, the number is offered again when the entry gets the focus back.
    fill(f, "?POL:NOMER", "0");
    fill(f, "?POL:N_POL", "ООО Новый");
    f->control("?POL:NOMER")->setFocus();
    flush();
    EXPECT_EQ(shown(f, "?POL:NOMER"), "6");
    EXPECT_EQ(shown(f, "?POL:N_POL"), "ООО Новый");
    press(f, "?OK");
    EXPECT_EQ(rows(l).back(), "6|ООО Новый");

    // A change proposes nothing.
    key(l, Qt::Key_Home);
    key(l, Qt::Key_Return, Qt::ControlModifier);
    f = form(l);
    EXPECT_EQ(f->windowTitle(), "Изменить???");
    EXPECT_EQ(shown(f, "?POL:NOMER"), "1");
    press(f, "?CANCEL");

    // Tabbing across the select button hands nothing over; "Закрыть" leaves the hand-over as
    // it was.
    thread_.handOver.K_POL = 0;
    key(l, Qt::Key_2);
    l->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    l->list()->view()->setFocus();
    QTest::keyClick(l->list()->view(), Qt::Key_Tab);
    flush();
    EXPECT_TRUE(l->control("?SELECT:2")->hasFocus());
    EXPECT_EQ(thread_.handOver.K_POL, 0);
    press(l, "?CLOSE");
    EXPECT_EQ(thread_.handOver.K_POL, 0);
}

TEST_F(ListsWindowTest, RecipientSavedWithNumberZeroIsStoredButNotListed) {
    storeRecords(std::vector{test::recipient(1, "1")});
    PolTab* l = openList<PolTab>();
    key(l, Qt::Key_Insert);
    WindowProcedure* f = form(l);
    EXPECT_EQ(shown(f, "?POL:NOMER"), "2");
    fill(f, "?POL:NOMER", "0");
    press(f, "?OK");
    EXPECT_EQ(readRecords<PolRecord>().size(), 2u);
    EXPECT_EQ(rows(l).size(), 1u);
}

TEST_F(ListsWindowTest, RecipientWindowsStretchTheirListAndSheetOnly) {
    PolTab* l = openList<PolTab>();
    const QSize designed = l->size();
    QWidget* list = l->control("?BROWSE:1");
    QWidget* select = l->control("?SELECT:2");
    const QSize listBefore = list->size(), buttonBefore = select->size();
    l->resize(designed.width() + 200, designed.height() + 100);
    flush();
    EXPECT_GT(list->width(), listBefore.width());
    EXPECT_GT(list->height(), listBefore.height());
    EXPECT_EQ(select->size(), buttonBefore);
    EXPECT_EQ(l->minimumSize(), designed);
}

// ------------------------------------------------------------------ VO codes

TEST_F(ListsWindowTest, VoCodesExplainTheHighlightedCodeAndTheFormStartsOnOk) {
    storeRecords(std::vector{voCode(1010, "Продажа валюты"),
                             voCode(20100, "Расчеты за товары", "Строка 4"),
                             voCode(0, "Без кода")});
    KnnTab* l = openList<KnnTab>();
    // A code keeps its five digits, as the purpose's prefix writes it; no code shows nothing.
    EXPECT_EQ(rows(l), (std::vector<std::string>{"01010", "20100", ""}));
    key(l, Qt::Key_Down);
    EXPECT_EQ(shown(l, "?KNN:N1"), "Расчеты за товары");
    EXPECT_EQ(shown(l, "?KNN:N4"), "Строка 4");
    key(l, Qt::Key_Down);
    EXPECT_EQ(shown(l, "?KNN:N1"), "Без кода");
    EXPECT_EQ(shown(l, "?KNN:N4"), "");

    // Enter at once in a new code's form presses OK: an empty code is stored, listed last.
    key(l, Qt::Key_Insert);
    QPointer<WindowProcedure> f = form(l);
    ASSERT_TRUE(qobject_cast<KnnForm*>(f));
    EXPECT_EQ(shown(f, "?ACTIONMESSAGE"), "Добавить???");
    EXPECT_TRUE(f->control("?OK")->hasFocus());
    QTest::keyClick(f->control("?OK"), Qt::Key_Return);
    flush();
    EXPECT_FALSE(isOpen(f));
    const std::vector<KnnRecord> stored = readRecords<KnnRecord>();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(LONG{stored[3].KOD}, 0);
    EXPECT_TRUE(stored[3].N1.blank());
    // A code another record has: refused, the form stays with what was typed.
    key(l, Qt::Key_Insert);
    f = form(l);
    fill(f, "?KNN:KOD", "20100");
    press(f, "?OK");
    ASSERT_TRUE(isOpen(f));
    EXPECT_EQ(shown(f, "?KNN:KOD"), "20100");
    press(f, "?CANCEL");

    // Choosing code 0 hands over 0.
    key(l, Qt::Key_End);
    key(l, Qt::Key_Return);
    EXPECT_EQ(response_, WindowProcedure::RequestCompleted);
    EXPECT_EQ(thread_.handOver.KNN1, 0);
}

}  // namespace
}  // namespace pordex
