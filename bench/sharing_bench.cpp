// Two programs sharing the journal: two processes adding orders at once (adds per second each,
// the longest wait for one add), and the journal window opening while another program holds the
// file locked for longer than the lock-recovery time (the longest time the event loop stood
// still meanwhile).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "data/file_layouts.h"
#include "data/window_thread.h"
#include "must.h"
#include "orders/ui/rew_tab.h"
#include "platform/files/record_file.h"
#include "platform/ui/platform_setup.h"
#include "support/sample_orders.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using Clock = std::chrono::steady_clock;

struct AddResult {
    double adds = 0;
    double longestWaitMs = 0;
};

// Adds orders one transaction each for `seconds`, pausing `pauseMs` after each.
AddResult addFor(double seconds, int pauseMs, int base) {
    AddResult r;
    files::RecordFile f(rewFile());
    if (!f.open()) return r;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    int i = 0;
    while (Clock::now() < end) {
        RewRecord order = test::sampleOrder(base + i, 80000 + i % 365);
        const auto start = Clock::now();
        if (!f.insert(&order)) break;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        r.longestWaitMs = std::max(r.longestWaitMs, ms);
        ++r.adds;
        ++i;
        if (pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return r;
}

// Arguments: the pause after each add (ms), and 1 for a folder where the file keeps a rollback
// journal (readers who cannot write the folder), 0 for the write-ahead log.
void BM_TwoProcessesAdding(benchmark::State& state) {
    const int pauseMs = static_cast<int>(state.range(0));
    const bool rollback = state.range(1) != 0;
    constexpr double kSeconds = 3;
    for (auto _ : state) {
        test::TempWorkdir dir;
        {
            files::RecordFile f(rewFile());
            pordex::bench::must(f.open());
        }
        if (rollback) {
            chmod("DATA", 0555);  // root writes on; the mode says readers cannot
            files::RecordFile f(rewFile());
            pordex::bench::must(f.open());
        }
        int pipes[2][2];
        pid_t pids[2];
        for (int p = 0; p < 2; ++p) {
            if (pipe(pipes[p]) != 0) state.SkipWithError("pipe");
            pids[p] = fork();
            if (pids[p] == 0) {
                const AddResult r = addFor(kSeconds, pauseMs, 100000 * (p + 1));
                if (write(pipes[p][1], &r, sizeof r) != sizeof r) _exit(1);
                _exit(0);
            }
        }
        AddResult got[2];
        for (int p = 0; p < 2; ++p) {
            if (read(pipes[p][0], &got[p], sizeof got[p]) != sizeof got[p])
                state.SkipWithError("child");
            waitpid(pids[p], nullptr, 0);
            close(pipes[p][0]);
            close(pipes[p][1]);
        }
        chmod("DATA", 0755);
        state.counters["adds_per_s_a"] = got[0].adds / kSeconds;
        state.counters["adds_per_s_b"] = got[1].adds / kSeconds;
        state.counters["longest_wait_ms"] = std::max(got[0].longestWaitMs, got[1].longestWaitMs);
    }
}
BENCHMARK(BM_TwoProcessesAdding)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void ensureApp() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "sharing_bench";
        static char* argv[] = {name, nullptr};
        auto* a = new QApplication(argc, argv);
        ui::installPlatform();
        return a;
    }();
    (void)app;
}

// Another program holds the journal's file (rollback journal, exclusive lock) for `range(0)`
// seconds; the journal window is started meanwhile. Reported: the longest time the event loop
// went without running a timer due every millisecond, and when the window opened.
void BM_JournalOpeningDuringALock(benchmark::State& state) {
    ensureApp();
    const int holdSeconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        test::TempWorkdir dir;
        {
            files::RecordFile f(rewFile());
            pordex::bench::must(f.open());
        }
        sqlite3* other = nullptr;
        sqlite3_open("DATA/Rew.dat", &other);
        sqlite3_exec(other, "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE", nullptr, nullptr,
                     nullptr);
        QTimer release;
        release.setSingleShot(true);
        QObject::connect(&release, &QTimer::timeout,
                         [&] { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); });
        release.start(holdSeconds * 1000);

        QElapsedTimer clock, sinceStart;
        qint64 longestWaiting = 0, longest = 0;
        ui::WindowProcedure* journal = nullptr;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 gap = clock.restart();
            longest = std::max(longest, gap);
            // Until the window has opened: the wait itself, not the window's own building.
            if (journal && !journal->isOpened()) longestWaiting = std::max(longestWaiting, gap);
        });
        clock.start();
        sinceStart.start();
        tick.start(1);

        auto thread = std::make_unique<WindowThread>();
        auto* rewTab = new RewTab(*thread, nullptr);
        rewTab->adoptThread(std::move(thread));
        rewTab->run();
        journal = rewTab;
        while (!journal->isOpened() && sinceStart.elapsed() < (holdSeconds + 15) * 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 openedAt = sinceStart.elapsed();
        while (sinceStart.elapsed() < openedAt + 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.counters["longest_block_waiting_ms"] = static_cast<double>(longestWaiting);
        state.counters["opened_after_s"] = openedAt / 1000.0;
        state.counters["longest_block_with_opening_ms"] = static_cast<double>(longest);
        state.counters["read_only"] = threadOf(*journal).dct.Access.REW.file() &&
                                      threadOf(*journal).dct.Access.REW.file()->readOnly();
        tick.stop();
        ui::WindowProcedure::closeAll();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sqlite3_close(other);
    }
}
BENCHMARK(BM_JournalOpeningDuringALock)->Arg(2)->Arg(12)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pordex

BENCHMARK_MAIN();
