// The directory beyond the nine files' layouts: treasury bodies known from the directory, the
// restrictions it sets, its date, and loads that find nothing to load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/directory_files.h"
#include "exchange/directory_date.h"
#include "exchange/directory_order.h"
#include "exchange/ed807_load.h"
#include "exchange/ed807_mapping.h"
#include "orders/check_order.h"
#include "orders/dictionary_references.h"
#include "platform/files/record_file.h"
#include "platform/runtime/codec.h"
#include "platform/runtime/date.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

// Resolved from PORDEX_SOURCE_DIR, so the path stays valid whatever the working folder is.
const std::filesystem::path kSample =
    std::filesystem::path(PORDEX_SOURCE_DIR) / "resources/ed807/20220630_ED807_full.xml";

// Reads the whole file as raw bytes; binary mode keeps them unchanged, and a file that cannot be
// opened gives an empty string.
std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only `today` is set; every other option keeps its default, so allowOlder stays off unless a test
// turns it on.
Ed807LoadOptions at(const char* today) {
    Ed807LoadOptions o;
    o.today = today;
    return o;
}

// Resets globals and builds a fresh Dictionary for every call, so one check's state cannot leak
// into the next, then runs the full check in Confirm mode; the check may fill fields of `rew`,
// such as K_SC_B and N_BANK.
CheckResult confirm(RewRecord& rew) {
    resetGlobals();
    Dictionary dct;
    DictionaryReferences refs(dct);
    return CheckOrder(rew, refs, CheckMode::Confirm);
}

// A second reading of the shipped file, by searching its text: every participant of type 52
// with a single treasury account (UTRA) gets that account as its correspondent account, whatever
// its BIK, and an order to a treasury account (03...) there passes.
TEST(TreasuryBodies, EveryOneOfTheShippedDirectoryTakesTaxPayments) {
    test::TempWorkdir dir;
    ASSERT_TRUE(loadEd807File(kSample, at("2026-12-01")).ok);
    const std::string xml = fileBytes(kSample);
    std::map<LONG, std::string> expected;
    std::size_t bodies = 0;
    std::map<std::string, std::size_t> byFirstDigits;
    const std::string open = "<BICDirectoryEntry BIC=\"";
    // Each entry's body runs from its opening tag to the next one; for the last entry `next` is
    // npos, and substr then takes the rest of the text.
    for (std::size_t at = xml.find(open); at != std::string::npos;) {
        const std::size_t next = xml.find(open, at + 1);
        // The BIC is the nine characters after the opening quote.
        const std::string bic = xml.substr(at + open.size(), 9);
        const std::string body = xml.substr(at, next - at);
        at = next;
        // Only participants of type 52 count as treasury bodies; the rest are skipped before
        // counting.
        if (body.find("PtType=\"52\"") == std::string::npos) continue;
        ++bodies;
        const std::size_t type = body.find("RegulationAccountType=\"UTRA\"");
        if (type == std::string::npos) continue;
        // Searching backwards from the UTRA attribute finds the Account attribute of the same
        // Accounts element; adding 9 skips the nine characters of `Account="`.
        const std::size_t account = body.rfind("Account=\"", type) + 9;
        expected[bicNumber(bic)] = body.substr(account, 20);
        // Tallies each body by the first two digits of its BIC, so the test can show that the
        // mapping does not rest on a BIC prefix.
        ++byFirstDigits[bic.substr(0, 2)];
    }
    // The shipped file is expected to hold 144 bodies of type 52, and 85 of them to have a
    // treasury account.
    EXPECT_EQ(bodies, 144u);
    EXPECT_EQ(expected.size(), 85u);
    EXPECT_GT(byFirstDigits["00"] + byFirstDigits["02"] + byFirstDigits["04"], 0u)
        << "not all of them begin with 01";

    // Maps each loaded BIK to its correspondent account, so the test can compare what the load
    // stored with what the text search found.
    std::map<LONG, std::string> mco;
    for (const McoRecord& m : test::readRecords<McoRecord>()) mco[+m.MFO] = m.KS.utf8();
    std::size_t passed = 0;
    for (const auto& [bik, account] : expected) {
        // at() throws if the load left a BIK out, which fails the test instead of comparing with
        // an empty string.
        EXPECT_EQ(mco.at(bik), account) << bik;
        // Every body gets the same treasury account; only the bank changes.
        RewRecord rew = test::directoryOrder(bik, "03100643000000017300");
        const CheckResult c = confirm(rew);
        EXPECT_TRUE(c.passed) << bik << ": " << c.message;
        EXPECT_EQ(rew.K_SC_B.utf8(), account) << bik;
        passed += c.passed;
    }
    // Every body with a treasury account must pass, not just most of them.
    EXPECT_EQ(passed, expected.size());

    // The treasury body of Moscow, as a new user pays a tax there.
    RewRecord moscow = test::directoryOrder(4525988, "03100643000000017300");
    // The BIK is a number, so the leading zero is dropped, just as 044525225 is written 44525225.
    const CheckResult c = confirm(moscow);
    EXPECT_TRUE(c.passed) << c.message;
    EXPECT_EQ(moscow.K_SC_B.utf8(), "40102810545370000003");
    EXPECT_EQ(moscow.N_BANK.utf8(), "УФК ПО Г. МОСКВЕ");
    // Its single treasury account typed by hand is the one the directory gives.
    moscow = test::directoryOrder(4525988, "03100643000000017300");
    // A correspondent account typed by hand that equals the directory's account is accepted.
    moscow.K_SC_B = "40102810545370000003";
    EXPECT_TRUE(confirm(moscow).passed);
    // A treasury account at a bank that is no treasury body still has its key tested.
    RewRecord bank = test::directoryOrder(44525225, "03100643000000017300");
    // At an ordinary bank the treasury account goes through the usual key check and fails it.
    EXPECT_EQ(confirm(bank).message, "Некорр.счет п/плат.(по ключу)");
}

// Wraps the entries in an ED807 root that carries the given date attributes and namespace, then
// encodes the text in cp1251 to match the declared encoding; the default dates make the EDDate a
// day earlier than the business day.
std::string handMade(const std::string& entries,
                     const std::string& dates = R"(EDDate="2022-06-29" BusinessDay="2022-06-30")",
                     const std::string& ns = "urn:cbr-ru:ed:v2.0") {
    return utf8ToCp1251(R"(<?xml version="1.0" encoding="WINDOWS-1251"?>)"
                        "\n<ED807 xmlns=\"" +
                        ns + "\" " + dates + ">\n" + entries + "</ED807>\n");
}

// The test expects three banks, one removed and one restricted from these four entries, and three
// rows in the restrictions file.
const std::string kRestricted =
    // Under liquidation, its transfers restricted since 03.02.2016.
    R"(<BICDirectoryEntry BIC="044525597"><ParticipantInfo NameP="КУ БАНК - ГК АСВ" PtType="90" ParticipantStatus="PSAC"><RstrList Rstr="URRS" RstrDate="2016-02-03"/></ParticipantInfo>)"
    R"(<Accounts Account="30101810645250000597" RegulationAccountType="CRSA" AccountCBRBIC="044525000"/></BICDirectoryEntry>
)"
    // Its correspondent account restricted from a day still to come for some orders.
    R"(<BICDirectoryEntry BIC="044525598"><ParticipantInfo NameP="БАНК С ОГРАНИЧЕНИЕМ" PtType="20" ParticipantStatus="PSAC"/>)"
    R"(<Accounts Account="30101810945250000598" RegulationAccountType="CRSA" AccountCBRBIC="044525000"><AccRstrList AccRstr="LMRS" AccRstrDate="2026-12-10"/></Accounts></BICDirectoryEntry>
)"
    // Removed from the directory.
    R"(<BICDirectoryEntry BIC="044525599"><ParticipantInfo NameP="БАНК ИСКЛЮЧЕН" PtType="20" ParticipantStatus="PSDL"/>)"
    R"(<Accounts Account="30101810245250000599" RegulationAccountType="CRSA" AccountCBRBIC="044525000"/></BICDirectoryEntry>
)"
    R"(<BICDirectoryEntry BIC="044525225"><ParticipantInfo NameP="ПАО СБЕРБАНК" PtType="20" ParticipantStatus="PSAC"/>)"
    R"(<Accounts Account="30101810400000000225" RegulationAccountType="CRSA" AccountCBRBIC="044525000"/></BICDirectoryEntry>
)";

// An account whose key is right at `bik`.
std::string accountAt(LONG bik) {
    // Tries each digit at the ninth character until the check stops objecting to the key; if no
    // digit fits, the account keeps '9' there.
    std::string account = "40702810000000000077";
    for (char d = '0'; d <= '9'; ++d) {
        account[8] = d;
        RewRecord probe = test::directoryOrder(bik, account);
        if (confirm(probe).message != "Некорр.счет п/плат.(по ключу)") break;
    }
    return account;
}

TEST(RestrictedBanks, PassWithAWarningThatNamesTheRestrictionAndItsDate) {
    test::TempWorkdir dir;
    const Ed807LoadResult r = loadEd807(handMade(kRestricted), at("2026-12-01"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.summary.banks, 3u);
    EXPECT_EQ(r.summary.removed, 1u);
    EXPECT_EQ(r.summary.restricted, 1u);
    // Three rows are expected in the restrictions file.
    EXPECT_EQ(test::readRecords<RstRecord>(rstFile()).size(), 3u);

    const struct {
        LONG bik;
        LONG day;
        const char* message;
    } cases[] = {
        {44525597, DATE(12, 1, 2026),
         "Банк в ликвидации: ограничение участия в переводах с 03.02.2016"},
        // Before the restriction: the liquidation alone.
        {44525597, DATE(2, 2, 2016), "Банк в ликвидации"},
        {44525598, DATE(12, 10, 2026), "Корсчет банка: ограничение операций по счету с 10.12.2026"},
        {44525598, DATE(12, 9, 2026), "Нажмите ОК для записи в базу"},
        {44525225, DATE(12, 1, 2026), "Нажмите ОК для записи в базу"},
        {44525599, DATE(12, 1, 2026), "Ошибочный код БИК ???"},
    };
    for (const auto& c : cases) {
        RewRecord rew = test::directoryOrder(c.bik, accountAt(c.bik));
        // The date is set after the account is found, because the message depends on how the
        // order's date compares with the restriction date: 02.02.2016 is the day before the
        // 03.02.2016 restriction, so only the liquidation is reported.
        rew.D_DOK = c.day;
        // A copy is taken before confirm() can fill in fields, so the reversed order starts from
        // the order as it was written.
        const RewRecord before = rew;
        const CheckResult result = confirm(rew);
        EXPECT_EQ(result.message, c.message) << c.bik;
        // Only the bank removed from the directory fails; restrictions only add a warning.
        EXPECT_EQ(result.passed, c.bik != 44525599) << c.bik;
        // The payer's side is told as well: the same order the other way round.
        if (c.bik == 44525597 && c.day == DATE(12, 1, 2026)) {
            // Payer and recipient are swapped so the restricted bank is on the payer's side.
            // N_SC_B is set to the account whose key fits 044525225, because the swapped account
            // was chosen for the other bank.
            RewRecord back = before;
            std::swap(back.MFO_A, back.MFO_B);
            std::swap(back.N_SC_A, back.N_SC_B);
            back.N_SC_B = "40702810200000000001";
            EXPECT_EQ(confirm(back).message, c.message);
        }
    }
    // Every restriction code in the table has words to show in a message.
    for (const auto& row : restrictionTable()) EXPECT_FALSE(row.words.empty()) << row.code;
}

TEST(DirectoryDate, IsKeptToldAndGuardsAgainstAnOlderOne) {
    test::TempWorkdir dir;
    // With nothing loaded the day is 0, and asking for it must not create the date file.
    EXPECT_EQ(loadedDirectoryDay(), 0);
    EXPECT_FALSE(std::filesystem::exists("DATA/Bikdate.dat")) << "looking made no file";
    const Ed807LoadResult first = loadEd807(handMade(kRestricted), at("2026-12-01"));
    ASSERT_TRUE(first.ok) << first.message;
    EXPECT_EQ(summaryText(first.summary).rfind("Справочник БИК от 30.06.2022 загружен.", 0), 0u)
        << summaryText(first.summary);
    // The directory day comes from BusinessDay (30.06), while the stored EDD record keeps EDDate
    // (29.06).
    EXPECT_EQ(loadedDirectoryDay(), DATE(6, 30, 2022));
    const std::vector<EddRecord> dates = test::readRecords<EddRecord>(eddFile());
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(+dates[0].EDDATE, DATE(6, 29, 2022));

    // Told when more than 30 days old.
    EXPECT_EQ(outdatedNotice(DATE(6, 30, 2022), DATE(7, 30, 2022)), "");
    EXPECT_EQ(outdatedNotice(DATE(6, 30, 2022), DATE(7, 31, 2022)),
              "Справочник БИК от 30.06.2022 устарел: загрузите новый (Загрузить справочник БИК…)");
    EXPECT_EQ(outdatedNotice(0, DATE(7, 31, 2022)), "");

    // An older one loads only when asked for; a message without a business day goes by its date.
    const std::string older =
        handMade(kRestricted.substr(0, kRestricted.find("\n") + 1), R"(EDDate="2022-06-01")");
    const Ed807LoadResult refused = loadEd807(older, at("2026-12-01"));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.older);
    EXPECT_EQ(refused.message,
              "Справочник в файле (от 01.06.2022) старше загруженного (от 30.06.2022); ничего не "
              "загружено.");
    // The refused load left the three banks in place.
    EXPECT_EQ(test::readRecords<BikRecord>().size(), 3u);
    Ed807LoadOptions force = at("2026-12-01");
    force.allowOlder = true;
    ASSERT_TRUE(loadEd807(older, force).ok);
    // A forced load replaces the whole directory instead of merging with it: one bank remains.
    EXPECT_EQ(test::readRecords<BikRecord>().size(), 1u);
    EXPECT_EQ(loadedDirectoryDay(), DATE(6, 1, 2022));
}

// Adds a v1.0 namespace to each entry so the loader does not recognise it. The inserted text has
// no opening tag in it, so searching on from at+1 cannot find the same entry again.
std::string inAnotherNamespace(std::string xml) {
    const std::string open = "<BICDirectoryEntry ";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
        xml.insert(at + open.size(), "xmlns=\"urn:cbr-ru:ed:v1.0\" ");
    return xml;
}

TEST(EmptyLoads, LoadNothingSaySoAndLeaveTheDirectory) {
    test::TempWorkdir dir;
    // A directory is loaded first, so each case can show that a failed load leaves it as it was.
    ASSERT_TRUE(loadEd807(handMade(kRestricted), at("2026-12-01")).ok);
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"NoEntries", handMade(""), "В файле нет ни одной записи справочника БИК"},
        {"EntriesInAnotherNamespace", inAnotherNamespace(handMade(kRestricted)),
         "В файле нет ни одной записи"},
        {"OnlyEntriesLeftOut",
         handMade(
             R"(<BICDirectoryEntry BIC="12"><ParticipantInfo NameP="X"/></BICDirectoryEntry>)"),
         "Ни одна из 1 записей"},
    };
    for (const auto& c : cases) {
        const Ed807LoadResult r = loadEd807(c.bytes, at("2026-12-01"));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.name << ": " << r.message;
        // After each failed load the three banks and the day 30.06.2022 must still be there.
        EXPECT_EQ(test::readRecords<BikRecord>().size(), 3u) << c.name;
        EXPECT_EQ(loadedDirectoryDay(), DATE(6, 30, 2022)) << c.name;
    }
}

TEST(Ed807Inputs, FoldersDevicesAndEndlessStreamsAreRefused) {
    test::TempWorkdir dir;
    std::filesystem::create_directory("folder");
    // A folder, an empty device and an endless device are all reported as not a file before any
    // parsing.
    for (const char* path : {"folder", "/dev/null", "/dev/zero"}) {
        const Ed807LoadResult r = loadEd807File(path, at("2026-12-01"));
        EXPECT_FALSE(r.ok) << path;
        EXPECT_TRUE(r.notAFile) << path;
        EXPECT_NE(r.message.find("ничего не загружено"), std::string::npos) << r.message;
    }
    // A stream that never ends stops at the limit, whatever it holds.
    const std::string head = handMade("").substr(0, handMade("").find("</ED807>"));
    std::size_t given = 0;
    // After the head it gives alternating spaces and newlines forever, counting every byte it
    // hands out in `given`.
    const ByteSource endless = [&](char* buffer, std::size_t max) {
        for (std::size_t i = 0; i < max; ++i, ++given)
            buffer[i] = given < head.size() ? head[given] : " \n"[given % 2];
        return max;
    };
    Ed807Header header;
    Ed807Error error;
    std::size_t entries = 0;
    // The limit here is 4 MiB (4u << 20); reading must stop there with an error instead of running
    // on.
    EXPECT_FALSE(streamEd807(
        endless, 0, header, [&](Ed807Entry&&) { ++entries; }, error, {}, 4u << 20));
    EXPECT_NE(error.message.find("длиннее 4 МБ"), std::string::npos) << error.message;
    // Reading may go past the limit by at most 64 KiB, the slack the test allows for a single
    // read.
    EXPECT_LE(given, (4u << 20) + (1u << 16));
}

}  // namespace
}  // namespace pordex::exchange
