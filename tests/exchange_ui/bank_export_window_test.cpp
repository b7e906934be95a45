#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/ui/main_menu.h"
#include "app/ui/window_starts.h"
#include "exchange/bank_exchange_format.h"
#include "exchange/bank_exchange_orders.h"
#include "exchange/ui/bank_export_window.h"
#include "platform/system/qt_text.h"
#include "support/type_text.h"
#include "ui/ui_fixture.h"

namespace pordex::exchange {
namespace {

namespace fs = std::filesystem;
using test::goodOrder;

const LONG kDay = DATE(12, 10, 2026);

class BankExportWindowTest : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        test::storeBankReferences();
        RewRecord copy = goodOrder(3, kDay);
        copy.N_DOK = "3??";
        RewRecord other = goodOrder(4, kDay);
        other.N_SC_A = test::kOtherPayerAccount;
        test::storeRecords<RewRecord>(
            {goodOrder(1, kDay), goodOrder(2, kDay - 1), copy, other, goodOrder(5, kDay - 30)});
        BankExport::setClock([] { return kDay; });
    }
    void TearDown() override {
        BankExport::setClock({});
        BankExport::setDatePicker({});
        UiTest::TearDown();
    }

    BankExport* open() {
        window = app::startOnNewThread<BankExport>();
        flush();
        return window;
    }
    std::string shown(std::string_view name) {
        QWidget* w = window->control(name);
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text().toStdString();
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
        ADD_FAILURE() << "no control " << name;
        return {};
    }
    std::string failures() { return window->failureList()->toPlainText().toStdString(); }
    void press(std::string_view name) {
        QTest::mouseClick(window->controlAs<QPushButton>(name), Qt::LeftButton);
        flush();
        waitForExport();
    }
    // The export runs on a thread of its own: wait until its progress window has gone (bounded
    // only to catch a freeze).
    void waitForExport() {
        for (int i = 0; i < 6000 && window->exporting(); ++i) QTest::qWait(5);
        EXPECT_FALSE(window->exporting());
        flush();
    }
    void enter(std::string_view name, const QString& text) {
        auto* e = window->controlAs<QLineEdit>(name);
        e->setFocus();
        e->selectAll();
        test::typeText(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    std::vector<std::string> numbersInFile() {
        std::vector<std::string> out;
        for (const RewRecord& r : readExchangeFile(target).orders) out.push_back(r.N_DOK.utf8());
        return out;
    }
    QMessageBox* question() {
        for (QMessageBox* b : messageBoxes())
            if (b->objectName() == qs(BankExport::kReplace)) return b;
        return nullptr;
    }

    BankExport* window = nullptr;
    fs::path target = work.path() / "1c_to_kl.txt";
};

TEST_F(BankExportWindowTest, TodaysOrdersGoToTheDefaultFile) {
    open();
    EXPECT_EQ(shown(BankExport::kFrom), "10/12/2026");
    EXPECT_EQ(shown(BankExport::kTo), "10/12/2026");
    EXPECT_EQ(shown(BankExport::kAccount), "Все");
    EXPECT_EQ(shown(BankExport::kFile), target.string());
    EXPECT_EQ(shown(BankExport::kResult), "");

    press(BankExport::kExport);
    EXPECT_EQ(shown(BankExport::kResult), "Выгружено: 2, не прошли проверку: 1");
    EXPECT_EQ(failures(), "N 3?? от 10.12.2026: Копия не перенумерована (номер с \"?\?\")\n");
    EXPECT_EQ(numbersInFile(), (std::vector<std::string>{"1", "4"}));
}

TEST_F(BankExportWindowTest, TheRangeAndTheAccountAreTheUsers) {
    open();
    enter(BankExport::kFrom, "01.11.2026");
    auto* spin = window->controlAs<QAbstractSpinBox>(BankExport::kAccount);
    spin->stepUp();  // the accounts come sorted after "Все"
    EXPECT_EQ(shown(BankExport::kAccount), test::kOtherPayerAccount);
    spin->stepUp();
    EXPECT_EQ(shown(BankExport::kAccount), test::kPayerAccount);
    spin->stepUp();  // the last one stays
    EXPECT_EQ(shown(BankExport::kAccount), test::kPayerAccount);

    press(BankExport::kExport);
    EXPECT_EQ(shown(BankExport::kResult), "Выгружено: 3, не прошли проверку: 1");
    EXPECT_EQ(numbersInFile(), (std::vector<std::string>{"5", "2", "1"}));

    enter(BankExport::kFrom, "11.12.2026");
    EXPECT_EQ(shown(BankExport::kFrom), "11/12/2026");
    press(BankExport::kExport);
    EXPECT_EQ(
        shown(BankExport::kResult),
        std::string("Неверный период: с 11.12.2026 по 10.12.2026 со счета ") + test::kPayerAccount);
    EXPECT_EQ(failures(), "");
}

TEST_F(BankExportWindowTest, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    {
        std::ofstream old(target, std::ios::binary);
        old << "previous file";
    }
    open();
    press(BankExport::kExport);
    QMessageBox* box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->button(QMessageBox::No)->click();
    flush();
    EXPECT_EQ(shown(BankExport::kResult), "");
    EXPECT_TRUE(numbersInFile().empty());

    press(BankExport::kExport);
    box = question();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
    flush();
    waitForExport();
    EXPECT_EQ(shown(BankExport::kResult), "Выгружено: 2, не прошли проверку: 1");
    EXPECT_EQ(numbersInFile(), (std::vector<std::string>{"1", "4"}));

    // A folder the file cannot go to says so on the result line.
    enter(BankExport::kFile, QString::fromStdString((work.path() / "missing" / "x.txt").string()));
    press(BankExport::kExport);
    EXPECT_EQ(shown(BankExport::kResult),
              "Нельзя записать файл в папку " + (work.path() / "missing").string() + ": папки нет");
}

// The export runs off the window's thread with a progress window; "Отмена" stops it, and the
// file it was writing is not left behind (the previous one stays as it was).
TEST_F(BankExportWindowTest, CancelStopsTheExportAndLeavesNoFile) {
    {
        std::ofstream old(target, std::ios::binary);
        old << "previous file";
    }
    std::atomic<bool> release{false};
    BankExport::setProgressObserver([&](std::size_t done) {
        if (done == 1)
            for (int i = 0; i < 6000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    open();
    QTest::mouseClick(window->controlAs<QPushButton>(BankExport::kExport), Qt::LeftButton);
    flush();
    ASSERT_NE(question(), nullptr);
    question()->button(QMessageBox::Yes)->click();
    flush();
    ASSERT_TRUE(window->exporting());
    QDialog* progress = window->progressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    auto* cancel = progress->findChild<QPushButton*>(qs(BankExport::kProgressCancel));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Отмена");
    QTest::mouseClick(cancel, Qt::LeftButton);
    release = true;
    waitForExport();
    BankExport::setProgressObserver({});
    EXPECT_EQ(shown(BankExport::kResult), "Выгрузка отменена");
    EXPECT_EQ(failures(), "");
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous file");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(target.parent_path()))
        if (e.path().filename().string().find("1c_to_kl") != std::string::npos) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(BankExportWindowTest, ADoubleClickOnADateAsksTheDatePicker) {
    LONG* asked = nullptr;
    BankExport::setDatePicker([&](ui::WindowProcedure&, LONG& date, std::function<void()> done) {
        asked = &date;
        date = DATE(11, 30, 2026);
        done();
    });
    open();
    QTest::mouseDClick(window->control(BankExport::kTo), Qt::LeftButton);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(window->to(), DATE(11, 30, 2026));
    EXPECT_EQ(shown(BankExport::kTo), "30/11/2026");
    EXPECT_EQ(window->from(), kDay);
}

TEST_F(BankExportWindowTest, TheMainMenuOpensItNested) {
    app::programWindows() = {};
    app::programWindows().bankExport = [](ui::WindowProcedure& caller) {
        return new BankExport(threadOf(caller), &caller);
    };
    auto* menu = app::startOnNewThread<app::MainMenu>();
    QAction* item = menu->menuItem(app::MainMenu::kBankExport);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Выгрузить платежные поручения в банк…");
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    auto* w = qobject_cast<BankExport*>(menu->nestedWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(&w->thread(), &menu->thread());
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    w->controlAs<QPushButton>(BankExport::kClose)->click();
    flush();
    EXPECT_EQ(menu->nestedWindow(), nullptr);
    app::programWindows() = {};
}

}  // namespace
}  // namespace pordex::exchange
