// One run of the payment-order checks against a bank directory of 10^5 banks: in memory, and
// over the SQLite reference files through a thread's data store; and over the 2022 directory
// shipped in resources/ed807, loaded as the program loads it, with every detail of the order
// filled in so that every check has its work.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_layouts.h"
#include "exchange/ed807_load.h"
#include "orders/account_key.h"
#include "orders/bank_details.h"
#include "orders/check_order.h"
#include "orders/dictionary_references.h"
#include "orders/memory_references.h"
#include "platform/files/record_file.h"
#include "platform/runtime/date.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace {

using namespace pordex;

constexpr int kBanks = 100000;

struct Directory {
    std::vector<McoRecord> mco;
    std::vector<BikRecord> bik;
    std::vector<KszRecord> ksz;
    std::vector<Bl2Record> bl2;
    std::vector<RewRecord> orders;  // each passes every check
};

std::string keyed(LONG bik, std::string account) {
    for (char d = '0'; d <= '9'; ++d) {
        account[8] = d;
        if (accountKeyValid(bik, account, BankPart::CreditInstitution)) break;
    }
    return account;
}

const Directory& directory() {
    static const Directory d = [] {
        Directory d;
        std::mt19937 rng(7);
        for (int i = 0; i < kBanks; ++i) {
            const LONG b = 40000000 + i * 97;
            McoRecord m;
            m.MFO = b;
            m.KS = "30101810" + std::to_string(100000000000LL + i);
            d.mco.push_back(m);
            BikRecord k;
            k.MFORKC = 0;
            k.MFO9 = b;
            k.NAME = "БАНК N " + std::to_string(i);
            d.bik.push_back(k);
            if (i % 100 == 0) {
                KszRecord z;
                z.MFO = b;
                z.KS = "30101810" + std::to_string(200000000000LL + i);
                z.MFO_N = b;
                z.KS_N.assignFrom(m.KS);
                d.ksz.push_back(z);
            }
        }
        for (LONG bs2 = 40101; bs2 <= 40825; ++bs2) d.bl2.push_back(Bl2Record{bs2});
        for (int i = 0; i < 1024; ++i) {
            RewRecord r{};
            r.MFO_A = d.mco[rng() % kBanks].MFO;
            r.MFO_B = d.mco[rng() % kBanks].MFO;
            r.N_SC_A =
                keyed(r.MFO_A, "40702810X" + std::to_string(10000000000LL + rng() % 1000000));
            r.N_SC_B =
                keyed(r.MFO_B, "40702810X" + std::to_string(10000000000LL + rng() % 1000000));
            r.INN_PLA = "7707083893";
            r.P102 = "773601001";
            r.INN_POL = i % 2 ? "7727406020" : "500100732259";
            r.P103 = i % 2 ? "772701001" : "0";
            r.P104 = "18210102010011000110";
            r.P105 = "45382000";
            r.N_POL = "ООО Получатель";
            r.SORT = 5;
            r.NDS = "20";
            r.SUMMA = 100.00 + i;
            r.NAME = "Оплата по счету " + std::to_string(i);
            r.D_DOK = 80000 + i;
            d.orders.push_back(r);
        }
        return d;
    }();
    return d;
}

void runOrders(benchmark::State& state, OrderReferences& refs) {
    const auto& orders = directory().orders;
    std::size_t i = 0;
    RewRecord rew;
    for (auto _ : state) {
        rew = orders[i++ % orders.size()];
        const CheckResult r = CheckOrder(rew, refs, CheckMode::Save);
        if (!r.passed) state.SkipWithError("an order failed its checks");
        benchmark::DoNotOptimize(rew);
    }
}

void BM_CheckOrderInMemory(benchmark::State& state) {
    const Directory& d = directory();
    test::MemoryReferences refs;
    for (const auto& r : d.mco) refs.addMco(r);
    for (const auto& r : d.bik) refs.addBik(r);
    for (const auto& r : d.ksz) refs.addKsz(r);
    for (const auto& r : d.bl2) refs.addBl2(r.BS2);
    runOrders(state, refs);
}
BENCHMARK(BM_CheckOrderInMemory);

template <class R>
void store(const std::vector<R>& records) {
    files::RecordFile f(fileOf<R>());
    if (!f.open() || !f.insertAll(records.data(), records.size())) std::abort();
}

void BM_CheckOrderOverSqliteFiles(benchmark::State& state) {
    const Directory& d = directory();
    test::TempWorkdir dir;
    store(d.mco);
    store(d.bik);
    store(d.ksz);
    store(d.bl2);
    Dictionary dct;
    DictionaryReferences refs(dct);
    runOrders(state, refs);
}
BENCHMARK(BM_CheckOrderOverSqliteFiles);

// The checks a bank makes beyond the chain, alone: what they add to each run.
void BM_BankClientSteps(benchmark::State& state) {
    const auto& orders = directory().orders;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto failure = bankClientChecks(orders[i++ % orders.size()]);
        if (failure) state.SkipWithError("an order failed the bank's checks");
        benchmark::DoNotOptimize(failure);
    }
}
BENCHMARK(BM_BankClientSteps);

// The shipped directory lies in the source tree; the build folder usually lies in it.
std::filesystem::path shippedDirectory() {
    const std::filesystem::path rel = "resources/ed807/20220630_ED807_full.xml";
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (auto dir = exe.parent_path(); !ec && dir.has_relative_path(); dir = dir.parent_path())
        if (std::filesystem::exists(dir / rel)) return dir / rel;
    return std::filesystem::absolute(__FILE__).parent_path().parent_path() / rel;
}

// Payer at Sberbank, each bank of the directory with a correspondent account in turn as the
// recipient; INN, KPP, KBK and OKTMO filled on both sides.
void BM_CheckOrderOverShippedDirectory(benchmark::State& state) {
    test::TempWorkdir dir;
    exchange::Ed807LoadOptions options;
    options.today = "2022-06-30";
    if (const auto r = exchange::loadEd807File(shippedDirectory(), options); !r.ok) {
        state.SkipWithError(r.message.c_str());
        return;
    }
    std::vector<RewRecord> orders;
    for (const McoRecord& m : test::readRecords<McoRecord>()) {
        if (m.KS.blank() || m.MFO / 10000000 == 1) continue;
        RewRecord r{};
        r.MFO_A = 44525225;
        r.N_SC_A = "40702810200000000001";
        r.INN_PLA = "7707083893";
        r.P102 = "773601001";
        r.N_PLA = "ООО Плательщик";
        r.MFO_B = m.MFO;
        r.N_SC_B = keyed(m.MFO, "40702810X00000000077");
        r.INN_POL = orders.size() % 2 ? "7727406020" : "500100732259";
        r.P103 = orders.size() % 2 ? "772701001" : "0";
        r.N_POL = "ООО Получатель";
        r.P104 = "18210102010011000110";
        r.P105 = "45382000";
        r.SORT = 5;
        r.NDS = "-1";
        r.SUMMA = 1000;
        r.NAME = "Оплата по счету 1";
        r.D_DOK = DATE(6, 30, 2022);
        orders.push_back(r);
    }
    resetGlobals();
    Dictionary dct;
    DictionaryReferences refs(dct);
    // Banks whose only correspondent account is closed fail; the rest pass every check.
    std::vector<RewRecord> passing;
    for (const RewRecord& r : orders) {
        RewRecord copy = r;
        if (CheckOrder(copy, refs, CheckMode::Confirm).passed) passing.push_back(r);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        RewRecord rew = passing[i++ % passing.size()];
        benchmark::DoNotOptimize(CheckOrder(rew, refs, CheckMode::Confirm).passed);
    }
    state.counters["orders"] = double(passing.size());
}
BENCHMARK(BM_CheckOrderOverShippedDirectory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
