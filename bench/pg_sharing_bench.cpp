// Four programs adding orders to one journal at once, on the server and, beside it, in a
// working folder: 10^4 orders each, one transaction each as the form's OK saves them. Reports
// adds per second (all four together), the longest wait for one add, and the orders lost and
// duplicated (each order carries its program and number in its purpose, so that a count of
// distinct tags finds both).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "data/file_layouts.h"
#include "must.h"
#include "platform/files/record_file.h"
#include "support/pg_cluster.h"
#include "support/sample_orders.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPrograms = 4;
constexpr int kEach = 10'000;

struct Added {
    int adds = 0;
    double longestWaitMs = 0;
};

// One program's share, in a child process; what it did goes back through `out`.
[[noreturn]] void addInChild(const files::Store& store, int program, int out) {
    Added a;
    files::RecordFile f(rewFile(), store);
    if (f.open()) {
        for (int i = 0; i < kEach; ++i) {
            RewRecord order = test::sampleOrder(program * kEach + i, 80000 + i % 365);
            order.NAME = "программа " + std::to_string(program) + " заказ " + std::to_string(i);
            const auto start = Clock::now();
            if (!f.insert(&order)) break;
            a.longestWaitMs =
                std::max(a.longestWaitMs,
                         std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++a.adds;
        }
    }
    const ssize_t n = write(out, &a, sizeof a);
    _exit(n == sizeof a ? 0 : 1);
}

void BM_FourProgramsAdding(benchmark::State& state) {
    const bool onServer = state.range(0) == 1;
    test::TempWorkdir dir;
    files::Store store;
    if (onServer) {
        store.server = test::freshPgDatabase();
        if (store.server.empty()) {
            state.SkipWithError("no PostgreSQL cluster here");
            return;
        }
    }
    {
        files::RecordFile f(rewFile(), store);
        bench::must(f.open());  // made before the programs race to make it
    }
    Added total;
    double seconds = 0;
    for (auto _ : state) {
        int pipes[kPrograms][2];
        std::vector<pid_t> children;
        const auto start = Clock::now();
        for (int p = 0; p < kPrograms; ++p) {
            if (pipe(pipes[p]) != 0) state.SkipWithError("pipe");
            const pid_t pid = fork();
            if (pid == 0) addInChild(store, p, pipes[p][1]);
            close(pipes[p][1]);
            children.push_back(pid);
        }
        for (int p = 0; p < kPrograms; ++p) {
            Added a;
            if (read(pipes[p][0], &a, sizeof a) == sizeof a) {
                total.adds += a.adds;
                total.longestWaitMs = std::max(total.longestWaitMs, a.longestWaitMs);
            }
            close(pipes[p][0]);
            waitpid(children[p], nullptr, 0);
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // What the journal holds: every order once.
    files::RecordFile f(rewFile(), store);
    bench::must(f.open());
    std::set<std::string> tags;
    std::int64_t rows = 0;
    files::Position from = files::Position::first();
    for (std::vector<files::Row> page;; page.clear()) {
        if (!f.read(files::Order::file(), from, files::Direction::Forward, 5000, page)) break;
        for (const files::Row& r : page) {
            RewRecord order;
            std::copy(r.bytes.begin(), r.bytes.end(), reinterpret_cast<std::byte*>(&order));
            tags.insert(order.NAME.utf8());
        }
        rows += static_cast<std::int64_t>(page.size());
        if (page.size() < 5000) break;
        from = files::Position::after(page.back().id, page.back().bytes);
    }
    state.counters["adds_per_s"] = total.adds / seconds;
    state.counters["longest_wait_ms"] = total.longestWaitMs;
    state.counters["lost"] =
        static_cast<double>(kPrograms * kEach) - static_cast<double>(tags.size());
    state.counters["duplicated"] = static_cast<double>(rows) - static_cast<double>(tags.size());
}

// 0: the working folder (SQLite), 1: the server.
BENCHMARK(BM_FourProgramsAdding)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pordex

BENCHMARK_MAIN();
