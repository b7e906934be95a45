// The journal on the server beside the same journal in a working folder, in one run: the window
// opened to its first page, a page scrolled, a search that matches nothing and one that finds a
// single order half way down. 10^6 orders (PORDEX_BENCH_ORDERS sets another number).
// Argument 0: the working folder (SQLite), 1: the server (a private PostgreSQL cluster).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_orders.h"
#include "data/file_layouts.h"
#include "data/globals.h"
#include "journal_steps.h"
#include "orders/ui/rew_tab.h"
#include "platform/files/record_file.h"
#include "platform/ui/platform_setup.h"
#include "platform/ui/settings_store.h"
#include "support/pg_cluster.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using files::RecordFile;

int orders() {
    const char* n = std::getenv("PORDEX_BENCH_ORDERS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 1'000'000;
}

// One journal per store, the same orders in both; its working folder holds the settings.
struct Journal {
    test::TempWorkdir dir;
    files::Store store;
    bool ready = false;

    explicit Journal(bool onServer) {
        if (onServer) {
            store.server = test::freshPgDatabase();
            if (store.server.empty()) return;
        }
        RecordFile file(rewFile(), store);
        if (!file.open()) return;
        std::mt19937 rng(7);
        const int n = orders();
        std::vector<RewRecord> chunk;
        for (int done = 0; done < n;) {
            chunk.clear();
            for (int i = 0; i < 10'000 && done < n; ++i, ++done) {
                chunk.push_back(bench::makeOrder(rng, done));
                if (done == n / 2) {
                    RewRecord& r = chunk.back();
                    r.N_POL = "ООО «Единственный получатель»";
                    r.D_DOK = 80000 + bench::kDays / 2;
                    r.DDD = 99999 - r.D_DOK;
                }
            }
            if (!file.insertAll(chunk.data(), chunk.size())) return;
        }
        ready = true;
    }
};

Journal* journal(benchmark::State& state) {
    static std::map<bool, std::unique_ptr<Journal>> made;
    const bool onServer = state.range(0) == 1;
    auto& j = made[onServer];
    if (!j) j = std::make_unique<Journal>(onServer);
    if (!j->ready) {
        state.SkipWithError("the journal could not be made in this store");
        return nullptr;
    }
    std::filesystem::current_path(j->dir.path());
    files::setDefaultStore(j->store);
    bench::ensureApp("pg_journal_bench");
    if (!ui::iniMgr().isOpen()) ui::iniMgr().init(j->dir.ini());
    resetGlobals();
    return j.get();
}

using bench::closeJournal;

void BM_OpenToFirstPage(benchmark::State& state) {
    if (journal(state)) bench::timeOpening(state);
}

void BM_ScrollPage(benchmark::State& state) {
    if (!journal(state)) return;
    RewTab* j = REW_TAB();
    bench::timeScrolling(state, j);
    closeJournal(j);
}

// "Поиск" from the top of the journal with the recipient's fragment.
void search(benchmark::State& state, const char* fragment, int expected) {
    if (!journal(state)) return;
    RewTab* j = REW_TAB();
    bench::timeSearch(state, j, fragment, expected);
    closeJournal(j);
}

void BM_SearchNothing(benchmark::State& state) {
    search(state, "нет такого", 0);
}

void BM_SearchOneInTheMiddle(benchmark::State& state) {
    search(state, "единственный", 1);
}

#define STORE_BENCHES(store)                                                  \
    BENCHMARK(BM_OpenToFirstPage)->Arg(store)->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_ScrollPage)->Arg(store)->Unit(benchmark::kMillisecond);      \
    BENCHMARK(BM_SearchNothing)->Arg(store)->Unit(benchmark::kMillisecond);   \
    BENCHMARK(BM_SearchOneInTheMiddle)->Arg(store)->Unit(benchmark::kMillisecond)

STORE_BENCHES(0);
STORE_BENCHES(1);

}  // namespace
}  // namespace pordex

BENCHMARK_MAIN();
