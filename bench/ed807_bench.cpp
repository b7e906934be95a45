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
#include "peak_memory.h"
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

// The whole load as the menu item and pordex-import do it: file, XML, the directory's six files
// replaced in one transaction, written through to disk.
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
        if (m.KS.blank() || m.KS.raw().substr(0, 5) == "40102") continue;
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

// A directory of about 50 MB: the sample's entries over and over, each under a BIC of its own.
std::filesystem::path largeDirectory(const std::filesystem::path& folder) {
    const std::string& bytes = sampleBytes();
    const std::string open = "<BICDirectoryEntry BIC=\"";
    const std::size_t first = bytes.find(open), end = bytes.find("</ED807>");
    const std::string head = bytes.substr(0, first), body = bytes.substr(first, end - first);
    const auto path = folder / "large_ED807_full.xml";
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::size_t written = head.size(), bic = 100000000;
    char number[16];
    while (written < (50u << 20)) {
        for (std::size_t at = 0; at < body.size();) {
            const std::size_t next = std::min(body.find(open, at + 1), body.size());
            std::snprintf(number, sizeof number, "%09zu", bic++);
            std::string entry = body.substr(at, next - at);
            entry.replace(open.size(), 9, number);
            out << entry;
            written += entry.size();
            at = next;
        }
    }
    out << "</ED807>\n";
    return path;
}

// Loading a 50 MB directory from its file: the peak memory stays far below the file's size,
// as the file is streamed and only the records are held.
void BM_LoadLargeDirectoryPeakMemory(benchmark::State& state) {
    test::TempWorkdir dir;
    const auto path = largeDirectory(dir.path());
    exchange::Ed807LoadOptions options;
    options.today = "2026-12-01";
    bench::PeakMemory peak;
    for (auto _ : state) {
        const auto r = exchange::loadEd807File(path, options);
        if (!r.ok) {
            state.SkipWithError(r.message.c_str());
            break;
        }
        state.counters["banks"] = double(r.summary.banks);
    }
    peak.report(state);
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1 << 20);
}
BENCHMARK(BM_LoadLargeDirectoryPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
