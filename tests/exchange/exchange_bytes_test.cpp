// The exchange file byte for byte: a bank client reads what it is given literally, so the bytes
// an export writes are kept as files beside this test. A change that alters them on purpose
// replaces the file (written by the test to the path it names on a mismatch).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/globals.h"
#include "exchange/bank_exchange_export.h"
#include "exchange/bank_exchange_format.h"
#include "exchange/bank_exchange_orders.h"
#include "platform/runtime/date.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

namespace fs = std::filesystem;
using test::goodOrder;

const fs::path kExpected = fs::path(PORDEX_SOURCE_DIR) / "tests/exchange/data";

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares with the kept file; on a mismatch the bytes made are left beside the test's working
// folder for a look with a diff tool.
void expectBytes(const std::string& made, const std::string& name) {
    const std::string expected = contentOf(kExpected / name);
    if (made == expected) return;
    const fs::path actual = fs::temp_directory_path() / ("actual_" + name);
    std::ofstream(actual, std::ios::binary) << made;
    std::size_t at = 0;
    while (at < made.size() && at < expected.size() && made[at] == expected[at]) ++at;
    ADD_FAILURE() << (kExpected / name) << " differs from byte " << at << "; made: " << actual;
}

// A texts' field given raw bytes of the code page (a byte the code page leaves undefined too).
template <std::size_t N>
void raw(Str<N>& field, std::string_view cp1251) {
    field.assignRaw(cp1251);
}

const LONG kDay = DATE(12, 10, 2026);

TEST(ExchangeBytes, AJournalIsWrittenAsBefore) {
    resetGlobals();
    test::TempWorkdir work;
    test::storeBankReferences();

    // Dates entered out of order, two accounts, orders that fail their checks, and the fields
    // that are written in a form of their own.
    std::vector<RewRecord> journal;
    for (int i = 0; i < 40; ++i) {
        RewRecord r = goodOrder(1000 + i * 37, kDay - (i * 7) % 5);
        r.SUMMA = 0.01 + i * 12345.675;
        if (i % 3 == 0) r.N_SC_A = test::kOtherPayerAccount;
        if (i % 4 == 1) r.D_PLA = kDay + i;
        if (i % 5 == 2) {
            r.P101 = "01";
            r.P102 = "770101001";
            r.P104 = "18210102010011000110";
            r.P105 = "45382000";
            r.P106 = "ТП";
            r.P107_1 = "МС";
            r.P107_2 = "11";
            r.P107_3 = "2026";
            r.P108 = "0";
            r.P109_1 = "0";
            r.UIN = "0";
            r.NAZ_PL = "1";
        }
        if (i % 7 == 3) r.N_DOK = "  " + std::to_string(i);
        if (i % 11 == 4) r.MFO_B = 44525999;  // an unknown bank: fails
        if (i % 13 == 5) r.N_DOK = "5??";     // a copy not renumbered: fails
        if (i % 6 == 5) {
            r.N_POL = "  ИП Ёлкин Пётр №2 ";
            r.NAME = "{VO10100} Аванс.НДС не облагается.";
            r.NDS = "0";
        }
        if (i == 9) r.SORT = 3;
        journal.push_back(r);
    }
    test::storeRecords(journal);

    auto exportAll = [&] {
        Dictionary dct;
        const ExportResult r = exportJournal(
            dct, {kDay - 4, kDay, "", work.path() / "1c_to_kl.txt", DATE(12, 12, 2026), 3723});
        ASSERT_EQ(r.status, ExportResult::Status::Written) << r.error;
        EXPECT_GT(r.failures.size(), 3u);
        expectBytes(contentOf(work.path() / "1c_to_kl.txt"), "journal_export.txt");
    };
    exportAll();
    // Without a folder for temporary files the orders are read from the journal itself.
    const char* tmp = std::getenv("TMPDIR");
    const std::string kept = tmp ? tmp : "";
    ::setenv("TMPDIR", (work.path() / "no such folder").c_str(), 1);
    exportAll();
    if (tmp)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(ExchangeBytes, OddFieldsAreWrittenAsBefore) {
    std::vector<RewRecord> orders;
    auto add = [&](const std::function<void(RewRecord&)>& edit) {
        RewRecord r = goodOrder(17, DATE(7, 1, 2005));
        edit(r);
        orders.push_back(r);
    };
    add([](RewRecord&) {});
    add([](RewRecord& r) {
        r.N_DOK = "";
        r.SUMMA = 0;
        r.MFO_A = 0;
        r.MFO_B = 4525225;
        r.SORT = 0;
        r.D_DOK = 0;
        r.D_PLA = DATE(2, 29, 2024);
        r.N_PLA = "";
        r.INN_PLA = "";
    });
    add([](RewRecord& r) {
        raw(r.NAME, std::string("\tОплата\r\nпо\x01 договору \x98 \xFF\x80 ") + '\0' + "x\t ");
        raw(r.N_POL, "\x98\x98");
        r.N_BANK = " \t ";
        r.SUMMA = 999999999999.99;
        r.D_DOK = DATE(12, 31, 2026);
    });
    add([](RewRecord& r) {
        std::string long1, long2;
        for (int i = 0; i < 210; ++i) long1 += "Я";
        for (int i = 0; i < 160; ++i) long2 += "ё";
        r.NAME = long1;
        r.N_PLA = long2;
        r.SUMMA = 1234.005;
    });
    add([](RewRecord& r) {  // every byte value of the code page but the blank
        std::string low, high;
        for (int b = 1; b <= 0xD2; ++b) low += static_cast<char>(b == ' ' ? 0 : b);
        for (int b = 0x60; b <= 0xFF; ++b) high += static_cast<char>(b);
        raw(r.NAME, low);
        raw(r.N_PLA, high);
        raw(r.N_POL, high.substr(0x98 - 0x60));
    });
    // Fields 107 and 109 in each of their shapes.
    struct Parts {
        const char *a, *b, *c;
    };
    const Parts parts[] = {{"МС", "03", "2005"}, {"0", "", ""},  {"", "", ""},
                           {"", "03", "2005"},   {"", "", "0"},  {"0", "0", "0"},
                           {"Д1", "", ""},       {" 0", "", ""}, {"01", "02", "2026"},
                           {"ГД", "00", "2025"}, {"", "0", ""},  {"КВ", "", "2026"}};
    for (const Parts& p : parts) {
        add([&](RewRecord& r) {
            r.P107_1 = p.a;
            r.P107_2 = p.b;
            r.P107_3 = p.c;
            r.P109_1 = p.c;
            r.P109_2 = p.b;
            r.P109_3 = p.a;
            r.P110 = "НС";
            r.D_DOK = DATE(1, 1, 2015);
        });
    }

    std::string made = headerText({DATE(1, 31, 2026),
                                   DATE(12, 31, 2026),
                                   DATE(2, 1, 2026),
                                   86399,
                                   {test::kPayerAccount, "", "40702810700000000034"}});
    for (const RewRecord& r : orders) made += documentText(r);
    made += endText();
    expectBytes(made, "odd_fields.txt");
}

}  // namespace
}  // namespace pordex::exchange
