// Reads that meet a file another program holds: the journal's search, "Готово???" and OK on the
// payment-order form, each with one file held under an exclusive lock for a second. Reported:
// the longest time the event loop went without running a timer due every millisecond (the
// goal is at most 50 ms), and how long the action took to finish once started.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>

#include "data/file_layouts.h"
#include "data/globals.h"
#include "data/window_thread.h"
#include "must.h"
#include "orders/ui/rew_tab.h"
#include "orders/ui/update_rew.h"
#include "orders/update_rew_logic.h"
#include "orders_ui/update_rew_fixture.h"
#include "platform/files/record_file.h"
#include "platform/ui/platform_setup.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

void ensureApp() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "lock_wait_bench";
        static char* argv[] = {name, nullptr};
        auto* a = new QApplication(argc, argv);
        ui::installPlatform();
        return a;
    }();
    (void)app;
}

const char* const kFiles[] = {"DATA/Rew.dat", "DATA/Bik.dat", "DATA/Mco.dat", "DATA/Ksz.dat",
                              "DATA/Bl2.dat"};

// A working folder whose files keep a rollback journal (its other users may read but not write
// the folder), so that a writer's exclusive lock keeps every reader out.
struct Folder {
    test::TempWorkdir dir;
    Folder() {
        test::storeReferences();
        test::storeRecords(test::journal(200));
        chmod(dir.path().c_str(), 0755);
        chmod(dir.data().c_str(), 0755);
        for (const char* f : kFiles) chmod(f, 0644);
        for (const files::FileDesc* d :
             {&rewFile(), &bikFile(), &mcoFile(), &kszFile(), &bl2File()}) {
            files::RecordFile owner(*d);  // the owner's open leaves the write-ahead log
            pordex::bench::must(owner.open());
        }
    }
};

enum class Action { Search, Confirm, Ok };

// Runs `action` with `file` held for `holdMs`; the longest stall of the event loop, and the time
// until `done` says the action is over.
void measure(benchmark::State& state, const char* file, Action action) {
    ensureApp();
    constexpr int kHoldMs = 1000;
    test::KeptMessages messages;
    for (auto _ : state) {
        Folder folder;
        resetGlobals();
        WindowThread thread;
        QPointer<ui::WindowProcedure> window;
        bool finished = false;
        if (action == Action::Search) {
            auto* journal = new RewTab(thread, nullptr);
            journal->run();
            window = journal;
        } else {
            thread.GlobalRequest = Request::Insert;
            auto* form = UpdateRew(thread, nullptr, [&](BYTE) { finished = true; });
            test::completeOrder(form->logic().rew());
            form->display();
            window = form;
        }
        QCoreApplication::processEvents();

        sqlite3* other = nullptr;
        sqlite3_open(file, &other);
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        QTimer::singleShot(kHoldMs,
                           [&] { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); });

        QElapsedTimer clock, since;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { longest = std::max(longest, clock.restart()); });
        clock.start();
        since.start();
        tick.start(1);

        std::function<bool()> done;
        if (action == Action::Search) {
            globals().NAME_P = "Ромашка";
            window->controlAs<QPushButton>(RewTab::kFind)->click();
            done = [&] {
                auto* note = window->findChild<QWidget*>("fileWaitNote");
                return !note || !note->isVisible();
            };
        } else if (action == Action::Confirm) {
            window->controlAs<QPushButton>("?BUTTON7")->click();
            done = [&] {
                QWidget* ok = window->control("?OK");
                return ok && ok->isVisible();
            };
        } else {
            window->controlAs<QPushButton>("?OK")->click();
            done = [&] { return finished; };
        }
        qint64 finishedAt = -1;
        while (since.elapsed() < kHoldMs + 3000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            if (finishedAt < 0 && since.elapsed() > 50 && done()) {
                finishedAt = since.elapsed();
                break;
            }
        }
        tick.stop();
        state.counters["longest_block_ms"] = static_cast<double>(longest);
        state.counters["finished_after_ms"] = static_cast<double>(finishedAt);
        ui::WindowProcedure::closeAll();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sqlite3_close(other);
    }
}

void BM_SearchWithRewHeld(benchmark::State& state) {
    measure(state, "DATA/Rew.dat", Action::Search);
}
void BM_ConfirmWithFileHeld(benchmark::State& state) {
    measure(state, kFiles[state.range(0)], Action::Confirm);
}
void BM_OkWithFileHeld(benchmark::State& state) {
    measure(state, kFiles[state.range(0)], Action::Ok);
}

// The file held: 0 Rew.dat, 1 Bik.dat, 2 Mco.dat, 3 Ksz.dat, 4 Bl2.dat.
BENCHMARK(BM_SearchWithRewHeld)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmWithFileHeld)->DenseRange(1, 4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OkWithFileHeld)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pordex

BENCHMARK_MAIN();
