// The journal of payment orders over 10^3 and 10^6 orders, as the user meets it: the window
// opened to its first page, a page scrolled, a jump to the end, a search that matches nothing and
// one that matches a single order in the middle of the journal; and its peak memory.
//
// The orders are added in random date order, so the journal's order (newest first) visits the
// file's storage in random order: the worst case for reading through the key.
//
// For scale, BM_Grep runs `grep -F -c` over a text export of the four searched fields (payer,
// payer's bank, recipient, purpose; one order a line, UTF-8) with the fragment that matches
// nothing: the search over 10^6 orders is meant to stay within three times that.
//
// Memory: each window benchmark reports peak_MB, the process's peak resident memory while the
// journal ran (the peak is reset before it, /proc/self/clear_refs), and rss_before_MB, the
// resident memory before it opened.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_orders.h"
#include "data/file_layouts.h"
#include "data/globals.h"
#include "journal_steps.h"
#include "must.h"
#include "orders/journal_search.h"
#include "orders/journal_state.h"
#include "orders/ui/rew_tab.h"
#include "peak_memory.h"
#include "platform/files/record_file.h"
#include "platform/runtime/codec.h"
#include "platform/ui/platform_setup.h"
#include "platform/ui/settings_store.h"
#include "support/sample_orders.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using files::Direction;
using files::Position;
using files::RecordFile;
using files::Row;

constexpr int kSmall = 1000;
constexpr int kBig = 1'000'000;
constexpr const char* kNothing = "нет такого";
constexpr const char* kTheOne = "единственный";

// One journal in a working folder of its own, with its text export.
struct Journal {
    test::TempWorkdir dir;
    int size;

    explicit Journal(int n) : size(n) {
        RecordFile file(rewFile());
        pordex::bench::must(file.open());
        std::mt19937 rng(7);
        std::ofstream text("export.txt");
        constexpr int kChunk = 10'000;
        std::vector<RewRecord> chunk;
        for (int done = 0; done < n;) {
            chunk.clear();
            for (int i = 0; i < kChunk && done < n; ++i, ++done) {
                chunk.push_back(bench::makeOrder(rng, done));
                RewRecord& r = chunk.back();
                // The one order the second search finds, half way down the journal.
                if (done == n / 2) {
                    r.N_POL = "ООО «Единственный получатель»";
                    r.D_DOK = 80000 + bench::kDays / 2;
                    r.DDD = 99999 - r.D_DOK;
                }
                text << r.N_PLA.utf8() << '\t' << r.BANK_PLA.utf8() << '\t' << r.N_POL.utf8()
                     << '\t' << r.NAME.utf8() << '\n';
            }
            pordex::bench::must(file.insertAll(chunk.data(), chunk.size()));
        }
    }
};

// Both journals stay for the whole run; each benchmark works in its journal's folder.
Journal& journal(int n) {
    static std::map<int, std::unique_ptr<Journal>> made;
    auto& j = made[n];
    if (!j) j = std::make_unique<Journal>(n);
    std::filesystem::current_path(j->dir.path());
    bench::ensureApp("journal_bench");
    if (!ui::iniMgr().isOpen()) ui::iniMgr().init(j->dir.ini());
    resetGlobals();
    return *j;
}

using bench::PeakMemory;

using bench::closeJournal;

RewTab* openJournal() {
    RewTab* j = REW_TAB();
    return j;
}

void BM_OpenToFirstPage(benchmark::State& state) {
    journal(static_cast<int>(state.range(0)));
    PeakMemory peak;
    bench::timeOpening(state);
    peak.report(state);
}

void BM_ScrollPage(benchmark::State& state) {
    journal(static_cast<int>(state.range(0)));
    PeakMemory peak;
    RewTab* j = openJournal();
    bench::timeScrolling(state, j);
    state.counters["page_rows"] = static_cast<double>(j->list()->pageRows());
    closeJournal(j);
    peak.report(state);
}

void BM_JumpToEnd(benchmark::State& state) {
    journal(static_cast<int>(state.range(0)));
    PeakMemory peak;
    RewTab* j = openJournal();
    QTableView* view = j->list()->view();
    for (auto _ : state) {
        QTest::keyClick(view, Qt::Key_End);
        state.PauseTiming();
        if (j->list()->model()->atStart()) state.SkipWithError("not at the end");
        QTest::keyClick(view, Qt::Key_Home);
        state.ResumeTiming();
    }
    closeJournal(j);
    peak.report(state);
}

// "Поиск" from the top of the journal with the recipient's fragment.
void searchBench(benchmark::State& state, const char* fragment, int expected) {
    journal(static_cast<int>(state.range(0)));
    PeakMemory peak;
    RewTab* j = openJournal();
    bench::timeSearch(state, j, fragment, expected);
    closeJournal(j);
    peak.report(state);
}

void BM_SearchNothing(benchmark::State& state) {
    searchBench(state, kNothing, 0);
}

void BM_SearchOneInTheMiddle(benchmark::State& state) {
    searchBench(state, kTheOne, 1);
}

// The record-file layer alone, for comparison with grep: the journal's read of a page with
// the search that matches nothing, run by the store inside its query.
void BM_StoreSearchNothing(benchmark::State& state) {
    journal(static_cast<int>(state.range(0)));
    RecordFile file(rewFile());
    pordex::bench::must(file.open());
    const auto filter = JournalSearch("", "", utf8ToCp1251(kNothing), "").filter();
    std::vector<Row> rows;
    for (auto _ : state) {
        rows.clear();
        pordex::bench::must(
            file.read(journalOrder(), Position::first(), Direction::Forward, 40, rows, filter));
        if (!rows.empty()) state.SkipWithError("found");
    }
}

void BM_Grep(benchmark::State& state) {
    journal(static_cast<int>(state.range(0)));
    const std::string cmd =
        std::string("LC_ALL=C grep -F -c '") + kNothing + "' export.txt > /dev/null";
    for (auto _ : state) {
        const int rc = std::system(cmd.c_str());
        benchmark::DoNotOptimize(rc);
    }
    state.counters["export_MB"] =
        static_cast<double>(std::filesystem::file_size("export.txt")) / (1024.0 * 1024.0);
}

double megabytes(const char* path) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? 0.0 : static_cast<double>(n) / (1024.0 * 1024.0);
}

// One order saved into a journal of n orders, as the form's OK saves it (one transaction each),
// and the journal's size on the disk beside it: the file and its write-ahead log.
void BM_SaveOne(benchmark::State& state) {
    Journal& j = journal(static_cast<int>(state.range(0)));
    RecordFile file(rewFile());
    pordex::bench::must(file.open());
    std::mt19937 rng(11);
    int i = j.size;
    for (auto _ : state) {
        RewRecord r = bench::makeOrder(rng, i++);
        if (!file.insert(&r)) state.SkipWithError("the order was not saved");
    }
    state.counters["file_MB"] = megabytes("DATA/Rew.dat");
    state.counters["log_MB"] = megabytes("DATA/Rew.dat-wal");
}

// Grouped by size, so each journal is built once.
#define JOURNAL_BENCHES(n)                                                     \
    BENCHMARK(BM_OpenToFirstPage)->Arg(n)->Unit(benchmark::kMillisecond);      \
    BENCHMARK(BM_ScrollPage)->Arg(n)->Unit(benchmark::kMillisecond);           \
    BENCHMARK(BM_JumpToEnd)->Arg(n)->Unit(benchmark::kMillisecond);            \
    BENCHMARK(BM_SearchNothing)->Arg(n)->Unit(benchmark::kMillisecond);        \
    BENCHMARK(BM_SearchOneInTheMiddle)->Arg(n)->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_StoreSearchNothing)->Arg(n)->Unit(benchmark::kMillisecond);   \
    BENCHMARK(BM_Grep)->Arg(n)->Unit(benchmark::kMillisecond)

JOURNAL_BENCHES(kSmall);
BENCHMARK(BM_SaveOne)->Arg(10'000)->Iterations(200)->Unit(benchmark::kMillisecond);
JOURNAL_BENCHES(kBig);
BENCHMARK(BM_SaveOne)->Arg(kBig)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pordex

BENCHMARK_MAIN();
