// The Bank of Russia's full bank directory (the 2022 sample, 1725 participants): reading and
// mapping it, loading it into the reference files, and the order checks over the loaded files.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "exchange/directory_order.h"
#include "exchange/ed807_load.h"
#include "exchange/ed807_mapping.h"
#include "orders/account_key.h"
#include "orders/check_order.h"
#include "orders/dictionary_references.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace {

using namespace pordex;

// The sample ships in the source tree; the build folder usually lies in it.
std::filesystem::path samplePath() {
    const std::filesystem::path rel = "resources/ed807/20220630_ED807_full.xml";
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (auto dir = exe.parent_path(); !ec && dir.has_relative_path(); dir = dir.parent_path())
        if (std::filesystem::exists(dir / rel)) return dir / rel;
    return std::filesystem::absolute(__FILE__).parent_path().parent_path() / rel;
}
const std::filesystem::path kSample = samplePath();

const std::string& sampleBytes() {
    static const std::string bytes = [] {
        std::ifstream in(kSample, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

double peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss);
}

// Reading the XML and building the records, no file touched.
void BM_ReadAndMap(benchmark::State& state) {
    const std::string& bytes = sampleBytes();
    for (auto _ : state) {
        const auto read = exchange::readEd807(bytes);
        if (!read.directory) {
            state.SkipWithError("the sample directory does not read");
            break;
        }
        const auto records = exchange::mapEd807(*read.directory, "2026-12-01");
        benchmark::DoNotOptimize(records.bik.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["peak_rss_kb"] = peakKb();
}
BENCHMARK(BM_ReadAndMap)->Unit(benchmark::kMillisecond);

// Loads the sample into the current working folder, every closing of it come.
bool loadSample(benchmark::State& state) {
    exchange::Ed807LoadOptions options;
    options.today = "2026-12-01";
    const auto r = exchange::loadEd807File(kSample, options);
    if (!r.ok) state.SkipWithError(r.message.c_str());
    return r.ok;
}

// The whole load as the menu item and pordex-import do it: file, XML, four reference files
// replaced (each its own transaction, written through to disk).
void BM_LoadFullDirectory(benchmark::State& state) {
    test::TempWorkdir dir;
    for (auto _ : state)
        if (!loadSample(state)) break;
    state.counters["banks"] = double(test::readRecords<BikRecord>().size());
    state.counters["peak_rss_kb"] = peakKb();
}
BENCHMARK(BM_LoadFullDirectory)->Unit(benchmark::kMillisecond);

// One "Готово???" over the loaded files: every bank of the directory with a correspondent
// account in turn as the recipient, with an account whose key is right for it.
void BM_CheckOrderOverLoadedDirectory(benchmark::State& state) {
    test::TempWorkdir dir;
    if (!loadSample(state)) return;
    std::vector<RewRecord> orders;
    for (const McoRecord& m : test::readRecords<McoRecord>()) {
        if (m.KS.blank() || m.MFO / 10000000 == 1) continue;
        std::string account = "40702810000000000077";
        for (char d = '0'; d <= '9'; ++d) {
            account[8] = d;
            if (accountKeyValid(m.MFO, account, BankPart::CreditInstitution)) break;
        }
        orders.push_back(test::directoryOrder(m.MFO, account));
    }
    resetGlobals();
    Dictionary dct;
    DictionaryReferences refs(dct);
    // The banks whose only correspondent account is closed by now fail, as they should.
    std::size_t closed = 0;
    for (RewRecord rew : orders) closed += !CheckOrder(rew, refs, CheckMode::Confirm).passed;
    std::size_t i = 0;
    for (auto _ : state) {
        RewRecord rew = orders[i++ % orders.size()];
        benchmark::DoNotOptimize(CheckOrder(rew, refs, CheckMode::Confirm).passed);
    }
    state.counters["recipients"] = double(orders.size());
    state.counters["closed"] = double(closed);
}
BENCHMARK(BM_CheckOrderOverLoadedDirectory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
