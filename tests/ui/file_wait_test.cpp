#include "platform/ui/file_wait.h"

#include <sqlite3.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "test_windows.h"
#include "ui_fixture.h"

namespace pordex::test {
namespace {

using ui::FileWait;
using ui::WindowProcedure;

// Another program's connection to a data file, holding a lock until it lets go.
struct OtherProgram {
    sqlite3* db = nullptr;
    explicit OtherProgram(const char* path) { sqlite3_open(path, &db); }
    ~OtherProgram() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// The longest time the event loop went without running a timer due every millisecond.
class LoopWatch {
  public:
    LoopWatch() {
        clock_.start();
        QObject::connect(&tick_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        tick_.start(1);
    }
    qint64 longestMs() const { return longest_; }

  private:
    QElapsedTimer clock_;
    QTimer tick_;
    qint64 longest_ = 0;
};

QDialog* waitNote() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "fileWaitNote" && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

class FileWaitTest : public UiTest {};

// A window whose file another program holds locked waits for it with a note on itself, while
// the event loop runs on: other windows open and work meanwhile.
TEST_F(FileWaitTest, AWindowWaitsForAHeldFileWhileTheOthersWorkOn) {
    storeRecords<KbpRecord>({payer(1, "Один")});
    OtherProgram other("DATA/Kbp.dat");
    // A rollback journal and an exclusive lock: the file cannot even be read.
    ASSERT_EQ(other.exec("PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE"), SQLITE_OK);

    LoopWatch loop;
    PayerList* held = startPayerList();
    EXPECT_FALSE(held->isOpened());
    QDialog* note = waitNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->findChild<QLabel*>("fileWaitText")->text(), FileWait::noteText("DATA/Kbp.dat"));
    EXPECT_EQ(note->cursor().shape(), Qt::BusyCursor);

    // Meanwhile another window, on a file nobody holds, opens and answers its buttons.
    storeRecords<PolRecord>({});
    WindowThread thread;
    auto* plain = new ui::UpdateForm(thread, nullptr, PayerForm::decl(), "POL");
    plain->run();
    EXPECT_TRUE(plain->isOpened());
    QPointer<WindowProcedure> gone(plain);
    plain->controlAs<QPushButton>("?CANCEL")->click();
    flush();
    EXPECT_TRUE(gone.isNull());

    QTest::qWait(300);
    EXPECT_FALSE(held->isOpened());
    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    QTRY_VERIFY_WITH_TIMEOUT(held->isOpened(), 2000);
    EXPECT_EQ(waitNote(), nullptr);
    EXPECT_EQ(held->list()->model()->rowCount(), 1);
    EXPECT_TRUE(messageBoxes().empty());
    // A generous bound: the goal, met by far, is 50 ms (bench/sharing_bench).
    EXPECT_LT(loop.longestMs(), 250);
}

// Closing the note gives the wait up: the window ends cancelled without having opened.
TEST_F(FileWaitTest, ClosingTheNoteCancelsTheWindow) {
    storeRecords<KbpRecord>({});
    OtherProgram other("DATA/Kbp.dat");
    ASSERT_EQ(other.exec("PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE"), SQLITE_OK);
    BYTE response = 0;
    QPointer<WindowProcedure> window(startPayerList([&](BYTE r) { response = r; }));
    ASSERT_NE(waitNote(), nullptr);
    waitNote()->reject();
    flush();
    EXPECT_EQ(response, WindowProcedure::RequestCancelled);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(waitNote(), nullptr);
}

// OK on a form whose file another program is writing to waits for it, the form under its note,
// and saves when the file is free.
TEST_F(FileWaitTest, ASaveMeetingAHeldFileWaitsAndThenSaves) {
    storeRecords<KbpRecord>({payer(1, "Один")});
    PayerList* list = startPayerList();
    ASSERT_TRUE(list->isOpened());
    QTest::keyClick(list->list()->view(), Qt::Key_Insert);
    auto* form = dynamic_cast<PayerForm*>(list->nestedWindow());
    ASSERT_NE(form, nullptr);
    auto* nomer = form->controlAs<QLineEdit>("?KBP:NOMER");
    nomer->selectAll();
    QTest::keyClicks(nomer, "2");

    OtherProgram other("DATA/Kbp.dat");
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    LoopWatch loop;
    QPointer<WindowProcedure> open(form);
    form->controlAs<QPushButton>("?OK")->click();
    ASSERT_NE(waitNote(), nullptr);
    EXPECT_EQ(waitNote()->parentWidget(), form);
    QTest::qWait(300);
    EXPECT_FALSE(open.isNull());
    EXPECT_EQ(readRecords<KbpRecord>().size(), 1u);

    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    QTRY_VERIFY_WITH_TIMEOUT(open.isNull(), 2000);
    EXPECT_EQ(list->thread().GlobalResponse, WindowProcedure::RequestCompleted);
    EXPECT_EQ(readRecords<KbpRecord>().size(), 2u);
    EXPECT_EQ(list->list()->model()->rowCount(), 2);
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_LT(loop.longestMs(), 250);
}

QMessageBox* waitQuestion() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "fileWaitQuestion" && w->isVisible())
            return qobject_cast<QMessageBox*>(w);
    return nullptr;
}

// When the lock outlasts the open rules' waits the user is asked whether to wait on: waiting on
// asks again after the same time, a lock gone while the question stands ends the wait as if
// waited for, and cancelling gives up that window's action only; nothing ends the program.
TEST_F(FileWaitTest, ALongLockAsksToWaitOnOrCancelAndNeverEndsTheProgram) {
    struct AskSooner {
        AskSooner() { FileWait::setAskAfterMs(300); }
        ~AskSooner() { FileWait::setAskAfterMs(10 * 1000); }
    } sooner;
    storeRecords<KbpRecord>({payer(1, "Один")});
    OtherProgram other("DATA/Kbp.dat");
    ASSERT_EQ(other.exec("PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE"), SQLITE_OK);

    LoopWatch loop;
    BYTE response = 0;
    QPointer<WindowProcedure> first(startPayerList([&](BYTE r) { response = r; }));
    ASSERT_NE(waitNote(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(waitQuestion() != nullptr, 3000);
    EXPECT_EQ(waitQuestion()->text(), FileWait::questionText("DATA/Kbp.dat"));
    waitQuestion()->findChild<QPushButton*>("fileWaitLonger")->click();
    flush();
    EXPECT_EQ(waitQuestion(), nullptr);
    EXPECT_NE(waitNote(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(waitQuestion() != nullptr, 3000);  // asked again
    waitQuestion()->findChild<QPushButton*>("fileWaitCancel")->click();
    flush();
    EXPECT_EQ(response, WindowProcedure::RequestCancelled);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(waitNote(), nullptr);

    // The lock ends while the question stands: the window opens, the question goes.
    PayerList* second = startPayerList();
    QTRY_VERIFY_WITH_TIMEOUT(waitQuestion() != nullptr, 3000);
    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    QTRY_VERIFY_WITH_TIMEOUT(second->isOpened(), 2000);
    EXPECT_EQ(waitQuestion(), nullptr);
    EXPECT_EQ(waitNote(), nullptr);
    EXPECT_EQ(second->list()->model()->rowCount(), 1);
    EXPECT_LT(loop.longestMs(), 250);
}

}  // namespace
}  // namespace pordex::test
