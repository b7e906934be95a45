// Sending the journal to the bank: exporting 10^4 and 10^5 payment orders into the exchange file
// (reading the journal, checking a copy of each order against the reference files, writing the
// file), its peak memory, and reading the file back.
//
// One order in a hundred fails its checks (an unknown BIK), so the failure list is exercised too.
// The orders lie over 30 days in random order of entry, and the whole range is exported.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "data/dictionary.h"
#include "data/file_layouts.h"
#include "data/globals.h"
#include "exchange/bank_exchange_export.h"
#include "exchange/bank_exchange_format.h"
#include "exchange/bank_exchange_orders.h"
#include "must.h"
#include "peak_memory.h"
#include "platform/files/record_file.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using exchange::ExportRequest;
using exchange::ExportResult;

constexpr int kSmall = 10'000;
constexpr int kBig = 100'000;
const LONG kFirstDay = DATE(11, 1, 2026);
constexpr int kDays = 30;

struct Journal {
    test::TempWorkdir dir;

    explicit Journal(int n) {
        test::storeBankReferences();
        files::RecordFile file(rewFile());
        pordex::bench::must(file.open());
        std::mt19937 rng(7);
        std::vector<RewRecord> chunk;
        for (int done = 0; done < n;) {
            chunk.clear();
            for (int i = 0; i < 10'000 && done < n; ++i, ++done) {
                RewRecord r =
                    test::goodOrder(1 + done % 99999, kFirstDay + static_cast<LONG>(rng() % kDays));
                r.SUMMA = 100 + static_cast<double>(rng() % 1'000'000) / 100;
                r.NDS = "-1";
                r.NAME = "Оплата по договору поставки N " + std::to_string(done) +
                         " за товары и услуги, без НДС";
                if (done % 100 == 0) r.MFO_B = 44525999;
                chunk.push_back(r);
            }
            pordex::bench::must(file.insertAll(chunk.data(), chunk.size()));
        }
    }
};

Journal& journal(int n) {
    static std::map<int, std::unique_ptr<Journal>> made;
    auto& j = made[n];
    if (!j) j = std::make_unique<Journal>(n);
    std::filesystem::current_path(j->dir.path());
    resetGlobals();
    return *j;
}

ExportRequest wholeRange() {
    ExportRequest r;
    r.from = kFirstDay;
    r.to = kFirstDay + kDays;
    r.file = "1c_to_kl.txt";
    return r;
}

void BM_Export(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    journal(n);
    bench::PeakMemory peak;
    ExportResult result;
    for (auto _ : state) {
        Dictionary dct;
        result = exchange::exportJournal(dct, wholeRange());
    }
    peak.report(state);
    state.counters["written"] = result.written;
    state.counters["failed"] = static_cast<double>(result.failures.size());
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size("1c_to_kl.txt")) / (1024.0 * 1024.0);
}

void BM_ReadBack(benchmark::State& state) {
    journal(static_cast<int>(state.range(0)));
    if (!std::filesystem::exists("1c_to_kl.txt")) {
        Dictionary dct;
        const exchange::ExportResult written = exchange::exportJournal(dct, wholeRange());
        if (written.status != exchange::ExportResult::Status::Written) {
            state.SkipWithError(written.summary().c_str());
            return;
        }
    }
    bench::PeakMemory peak;
    std::size_t orders = 0;
    for (auto _ : state) orders = exchange::readExchangeFile("1c_to_kl.txt").orders.size();
    peak.report(state);
    state.counters["orders"] = static_cast<double>(orders);
}

// An exchange file of about `mb` megabytes, written piece by piece (never held whole).
std::filesystem::path bigExchangeFile(int mb) {
    static std::map<int, std::unique_ptr<test::TempWorkdir>> made;
    auto& dir = made[mb];
    const bool fresh = !dir;
    if (fresh) dir = std::make_unique<test::TempWorkdir>();
    std::filesystem::current_path(dir->path());
    const std::filesystem::path file = dir->path() / "big.txt";
    if (!fresh) return file;
    std::ofstream out(file, std::ios::binary);
    out << exchange::headerText(
        {kFirstDay, kFirstDay + kDays, kFirstDay, 0, {test::kPayerAccount}});
    for (int i = 0; out.tellp() < std::streamoff(mb) * 1024 * 1024; ++i) {
        RewRecord r = test::goodOrder(1 + i % 99999, kFirstDay + i % kDays);
        r.NAME =
            "Оплата по договору поставки N " + std::to_string(i) + " за товары и услуги, без НДС";
        out << exchange::documentText(r);
    }
    out << exchange::endText();
    return file;
}

// pordex-export --read: the orders printed one by one as the file is read.
void BM_ReadStream(benchmark::State& state) {
    const auto file = bigExchangeFile(static_cast<int>(state.range(0)));
    bench::PeakMemory peak;
    std::size_t orders = 0;
    for (auto _ : state) {
        const auto r = exchange::readExchangeFile(file, [](const RewRecord& o) {
            benchmark::DoNotOptimize(o);
            return true;
        });
        orders = r.count;
    }
    peak.report(state);
    state.counters["orders"] = static_cast<double>(orders);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
}

// pordex-export --read --load: the same file into an empty journal, in one transaction.
void BM_LoadStream(benchmark::State& state) {
    const auto file = bigExchangeFile(static_cast<int>(state.range(0)));
    bench::PeakMemory peak;
    std::size_t orders = 0;
    for (auto _ : state) {
        std::filesystem::remove_all("DATA");
        files::RecordFile rew(rewFile());
        pordex::bench::must(rew.open());
        bool written = false;
        orders = exchange::loadExchangeFile(file, rew, written).count;
        if (!written) state.SkipWithError("not loaded");
    }
    peak.report(state);
    state.counters["orders"] = static_cast<double>(orders);
}

BENCHMARK(BM_ReadStream)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStream)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack)->Arg(kSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(kBig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack)->Arg(kBig)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pordex

BENCHMARK_MAIN();
