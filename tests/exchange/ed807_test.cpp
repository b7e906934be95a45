#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "data/dictionary.h"
#include "exchange/bl2_list.h"
#include "exchange/directory_order.h"
#include "exchange/ed807_load.h"
#include "exchange/ed807_mapping.h"
#include "orders/account_key.h"
#include "orders/check_order.h"
#include "orders/dictionary_references.h"
#include "platform/files/record_file.h"
#include "platform/runtime/codec.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(PORDEX_SOURCE_DIR) / "resources/ed807/20220630_ED807_full.xml";
constexpr const char* kLater = "2026-12-01";  // every closing of the sample has come by then

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class R>
std::string recordBytes() {
    const std::vector<R> records = test::readRecords<R>();
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(R));
}

Ed807LoadOptions at(const char* today) {
    Ed807LoadOptions o;
    o.today = today;
    return o;
}

// A second, plain reading of the published file: each entry's text with its BIC, found by
// searching the bytes rather than parsing XML.
struct Plain {
    std::string bic;
    std::string body;
};
std::vector<Plain> plainEntries(const std::string& xml) {
    std::vector<Plain> out;
    const std::string open = "<BICDirectoryEntry BIC=\"";
    for (std::size_t at = xml.find(open); at != std::string::npos;) {
        const std::size_t next = xml.find(open, at + 1);
        out.push_back({xml.substr(at + open.size(), 9), xml.substr(at, next - at)});
        at = next;
    }
    return out;
}
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(Ed807Sample, LoadsEveryBankAndAgreesWithAPlainReading) {
    test::TempWorkdir dir;
    const Ed807LoadResult r = loadEd807File(kSample, at(kLater));
    ASSERT_TRUE(r.ok) << r.message;

    const std::string xml = fileBytes(kSample);
    std::size_t correspondent = 0, closed = 0;
    for (const Plain& e : plainEntries(xml)) {
        if (e.body.find("PtType=\"52\"") != std::string::npos)
            correspondent += e.body.find("Account=\"40102") != std::string::npos;
        else
            correspondent += occurrences(e.body, "RegulationAccountType=\"CRSA\"") > 0;
        closed += occurrences(e.body, "AccRstr=\"CLRS\"");
    }
    const std::size_t banks = occurrences(xml, "<BICDirectoryEntry ");
    EXPECT_EQ(banks, 1725u);
    EXPECT_EQ(r.summary.banks, banks);
    EXPECT_EQ(r.summary.correspondent, correspondent);
    EXPECT_EQ(r.summary.withoutAccount, banks - correspondent);
    EXPECT_EQ(r.summary.closed, closed);
    EXPECT_EQ(r.summary.closed, 23u);
    EXPECT_EQ(r.summary.balanceAccounts, readBl2List(shippedBl2List()).value().size());
    EXPECT_EQ(r.summary.namesCut, 9u);
    EXPECT_TRUE(r.summary.skipped.empty());
    EXPECT_EQ(r.summary.businessDay, "2022-06-30");

    EXPECT_EQ(test::readRecords<BikRecord>().size(), banks);
    EXPECT_EQ(test::readRecords<McoRecord>().size(), banks);
    EXPECT_EQ(test::readRecords<KszRecord>().size(), closed);

    std::map<LONG, BikRecord> bik;
    for (const BikRecord& b : test::readRecords<BikRecord>()) bik[+b.MFO9] = b;
    EXPECT_EQ(bik[44525225].NAME.utf8(), "ПАО СБЕРБАНК");
    EXPECT_EQ(bik[44525225].KS.utf8(), "30101810400000000225");
    EXPECT_EQ(+bik[44525225].MFORKC, 44525000);
    EXPECT_EQ(bik[17003983].KS.utf8(), "40102810445370000059");
    EXPECT_EQ(+bik[17003983].MFORKC, 47003001);
    // Every name is the published one, or its start up to a blank when that is longer than 80.
    std::size_t cut = 0;
    for (const Plain& e : plainEntries(xml)) {
        const std::size_t from = e.body.find("NameP=\"") + 7;
        std::string published = e.body.substr(from, e.body.find('"', from) - from);
        for (std::size_t q; (q = published.find("&quot;")) != std::string::npos;)
            published.replace(q, 6, "\"");
        while (!published.empty() && published.back() == ' ') published.pop_back();
        const std::string stored = bik.at(bicNumber(e.bic)).NAME.cp1251();
        if (published.size() <= 80) {
            EXPECT_EQ(stored, published);
            continue;
        }
        ++cut;
        EXPECT_EQ(published.substr(0, stored.size()), stored);
        EXPECT_EQ(published[stored.size()], ' ') << e.bic;
    }
    EXPECT_EQ(cut, r.summary.namesCut);
}

TEST(Ed807Sample, EveryCorrespondentAccountPassesItsKeyAndATaxOrderPasses) {
    test::TempWorkdir dir;
    ASSERT_TRUE(loadEd807File(kSample, at(kLater)).ok);
    std::size_t tested = 0;
    for (const McoRecord& m : test::readRecords<McoRecord>()) {
        if (m.KS.blank()) continue;
        ++tested;
        EXPECT_TRUE(accountKeyValid(m.MFO, m.KS.raw().substr(0, 20), BankPart::SettlementCentre))
            << m.MFO << " " << m.KS.utf8();
    }
    EXPECT_GT(tested, 1200u);

    // The single tax account, typed as a new user types it, over the loaded files.
    resetGlobals();
    Dictionary dct;
    DictionaryReferences refs(dct);
    RewRecord rew = test::directoryOrder(17003983, "03100643000000018500");
    // Fields 106 to 109 of a payment to the single tax account are each "0".
    rew.P106 = "0";
    rew.P107_1 = "0";
    rew.P108 = "0";
    rew.P109_1 = "0";
    ASSERT_TRUE(accountKeyValid(rew.MFO_A, rew.N_SC_A.raw(), BankPart::CreditInstitution));
    const CheckResult confirm = CheckOrder(rew, refs, CheckMode::Confirm);
    EXPECT_TRUE(confirm.passed) << confirm.message;
    EXPECT_EQ(rew.N_SC_B.utf8(), "03100643000000018500");
    EXPECT_EQ(rew.K_SC_B.utf8(), "40102810445370000059");
    EXPECT_EQ(rew.N_BANK.utf8(), "УФК по Тульской области");
    const RewRecord shown = rew;
    EXPECT_TRUE(CheckOrder(rew, refs, CheckMode::Save).passed);
    EXPECT_EQ(std::memcmp(&rew, &shown, sizeof rew), 0);
}

TEST(Ed807Sample, LoadingTwiceGivesTheSameFiles) {
    test::TempWorkdir dir;
    ASSERT_TRUE(loadEd807File(kSample, at(kLater)).ok);
    const std::string bik = recordBytes<BikRecord>(), mco = recordBytes<McoRecord>(),
                      ksz = recordBytes<KszRecord>(), bl2 = recordBytes<Bl2Record>();
    ASSERT_TRUE(loadEd807File(kSample, at(kLater)).ok);
    EXPECT_EQ(recordBytes<BikRecord>(), bik);
    EXPECT_EQ(recordBytes<McoRecord>(), mco);
    EXPECT_EQ(recordBytes<KszRecord>(), ksz);
    EXPECT_EQ(recordBytes<Bl2Record>(), bl2);
}

// A small directory written by hand, one entry per edge case. Text is UTF-8 here and goes into
// the file as Windows-1251.
std::string handMade(const std::string& entries,
                     const std::string& head = R"(<?xml version="1.0" encoding="WINDOWS-1251"?>)",
                     const std::string& ns = "urn:cbr-ru:ed:v2.0") {
    return utf8ToCp1251(head + "\n<ED807 xmlns=\"" + ns + "\" BusinessDay=\"2022-06-30\">\n" +
                        entries + "</ED807>\n");
}

const std::string kEdgeEntries =
    // Bank of Russia division: no account of its own.
    R"(<BICDirectoryEntry BIC="044525000"><ParticipantInfo NameP="ГУ Банка России по ЦФО"/></BICDirectoryEntry>
)"
    // Name of 95 bytes: cut at the last blank before byte 80.
    R"(<BICDirectoryEntry BIC="044525001"><ParticipantInfo NameP="АКЦИОНЕРНОЕ ОБЩЕСТВО &quot;КОММЕРЧЕСКИЙ БАНК РАЗВИТИЯ РЕГИОНАЛЬНОЙ ЭКОНОМИКИ И ИННОВАЦИЙ&quot;"/>)"
    R"(<Accounts Account="30101810945250000001" RegulationAccountType="CRSA" AccountCBRBIC="044525000"/></BICDirectoryEntry>
)"
    // Treasury body with two treasury accounts, the first closed: the open one is carried.
    R"(<BICDirectoryEntry BIC="017003983"><ParticipantInfo NameP="УФК по Тульской области" PtType="52"/>)"
    R"(<Accounts Account="40102810345370000001" RegulationAccountType="UTRA" AccountCBRBIC="047003001"><AccRstrList AccRstr="CLRS" AccRstrDate="2022-01-10"/></Accounts>)"
    R"(<Accounts Account="40102810445370000059" RegulationAccountType="TRSA" AccountCBRBIC="047003001"/>)"
    R"(<Accounts Account="40116810000000010013" RegulationAccountType="TRSA" AccountCBRBIC="047003001"/></BICDirectoryEntry>
)"
    // Closed with a successor, and one whose closing is still to come.
    R"(<BICDirectoryEntry BIC="044525002"><ParticipantInfo NameP="БАНК СТАРЫЙ"/>)"
    R"(<Accounts Account="30101810245250000002" RegulationAccountType="CRSA" AccountCBRBIC="044525000"><AccRstrList AccRstr="LMRS" AccRstrDate="2022-05-01"/><AccRstrList AccRstr="CLRS" AccRstrDate="2022-06-01" SuccessorBIC="044525225"/></Accounts></BICDirectoryEntry>
)"
    R"(<BICDirectoryEntry BIC="044525003"><ParticipantInfo NameP="БАНК ЗАКРЫВАЕТСЯ"/>)"
    R"(<Accounts Account="30101810545250000003" RegulationAccountType="CRSA" AccountCBRBIC="044525000"><AccRstrList AccRstr="CLRS" AccRstrDate="2022-09-01"/></Accounts></BICDirectoryEntry>
)"
    R"(<BICDirectoryEntry BIC="044525225"><ParticipantInfo NameP="ПАО СБЕРБАНК"/><SWBICS SWBIC="SABRRUMM"/>)"
    R"(<Accounts Account="30101810400000000225" RegulationAccountType="CRSA" AccountCBRBIC="044525000"/></BICDirectoryEntry>
)"
    // Left out, and said why.
    R"(<BICDirectoryEntry BIC="4452522"><ParticipantInfo NameP="КОРОТКИЙ БИК"/></BICDirectoryEntry>
)"
    R"(<BICDirectoryEntry BIC="044525225"><ParticipantInfo NameP="ВТОРОЙ РАЗ"/></BICDirectoryEntry>
)"
    R"(<BICDirectoryEntry BIC="044525004"><Accounts Account="30101810845250000004" RegulationAccountType="CRSA"/></BICDirectoryEntry>
)";

TEST(Ed807HandMade, EdgeCasesMapAsTheChecksNeedThem) {
    test::TempWorkdir dir;
    const Ed807LoadResult r = loadEd807(handMade(kEdgeEntries), at("2022-06-30"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.summary.banks, 6u);
    EXPECT_EQ(r.summary.correspondent, 5u);
    EXPECT_EQ(r.summary.withoutAccount, 1u);
    EXPECT_EQ(r.summary.namesCut, 1u);
    EXPECT_EQ(r.summary.closingLater, 1u);
    ASSERT_EQ(r.summary.skipped.size(), 3u);
    EXPECT_NE(r.summary.skipped[0].find("4452522"), std::string::npos);
    EXPECT_NE(r.summary.skipped[1].find("044525225"), std::string::npos);
    EXPECT_NE(r.summary.skipped[2].find("ParticipantInfo"), std::string::npos);

    std::map<LONG, BikRecord> bik;
    for (const BikRecord& b : test::readRecords<BikRecord>()) bik[+b.MFO9] = b;
    EXPECT_EQ(bik[44525001].NAME.utf8(),
              "АКЦИОНЕРНОЕ ОБЩЕСТВО \"КОММЕРЧЕСКИЙ БАНК РАЗВИТИЯ РЕГИОНАЛЬНОЙ ЭКОНОМИКИ И");
    EXPECT_EQ(bik[44525225].NAME.utf8(), "ПАО СБЕРБАНК") << "the first of a repeated BIC counts";
    EXPECT_EQ(+bik[44525000].MFORKC, 0);
    EXPECT_EQ(+bik[17003983].MFORKC, 47003001);

    std::map<LONG, std::string> mco;
    for (const McoRecord& m : test::readRecords<McoRecord>()) mco[+m.MFO] = m.KS.utf8();
    EXPECT_EQ(mco.at(44525000), "") << "known BIK without an account";
    EXPECT_EQ(mco.at(17003983), "40102810445370000059");
    EXPECT_EQ(mco.at(44525002), "30101810245250000002") << "its only account, closed";

    // Closed today: the treasury account and the one with a successor. Still open: the third.
    const std::vector<KszRecord> ksz = test::readRecords<KszRecord>();
    ASSERT_EQ(ksz.size(), 2u);
    EXPECT_EQ(ksz[0].KS.utf8(), "40102810345370000001");
    EXPECT_EQ(+ksz[0].MFO_N, 0);
    EXPECT_TRUE(ksz[0].KS_N.blank());
    EXPECT_EQ(+ksz[1].MFO, 44525002);
    EXPECT_EQ(ksz[1].KS.utf8(), "30101810245250000002");
    EXPECT_EQ(+ksz[1].MFO_N, 44525225);
    EXPECT_EQ(ksz[1].KS_N.utf8(), "30101810400000000225");

    // The checks name the replacement.
    resetGlobals();
    Dictionary dct;
    DictionaryReferences refs(dct);
    RewRecord rew = test::directoryOrder(44525002, "40702810700000000077");
    const CheckResult c = CheckOrder(rew, refs, CheckMode::Confirm);
    EXPECT_EQ(c.message, "Этот корсчет банка закрыт??? Новый: 044525225 30101810400000000225");
}

TEST(Ed807HandMade, ABrokenFileLoadsNothingAndSaysWhere) {
    const struct {
        const char* name;
        std::string bytes;
        long long line;
        long long column;  // 0: not tested
        const char* says;
    } cases[] = {
        {"Malformed",
         handMade(
             R"(<BICDirectoryEntry BIC="044525225"><ParticipantInfo NameP="X"></BICDirectoryEntry>)"),
         3, 0, "ошибка XML"},
        {"Truncated", handMade(kEdgeEntries).substr(0, 400), 4, 0, "обрывается"},
        {"WrongNamespace",
         handMade(kEdgeEntries, R"(<?xml version="1.0" encoding="windows-1251"?>)",
                  "urn:cbr-ru:ed:v1.0"),
         2, 0, "urn:cbr-ru:ed:v1.0"},
        {"UnknownEncoding", handMade(kEdgeEntries, R"(<?xml version="1.0" encoding="KOI8-R"?>)"), 1,
         31, "KOI8-R"},
        // Declared UTF-8 but written in Windows-1251: the first Cyrillic byte is refused.
        {"Cp1251DeclaredUtf8", handMade(kEdgeEntries, R"(<?xml version="1.0" encoding="UTF-8"?>)"),
         3, 60, "не в кодировке UTF-8"},
        {"NotXml", "BIK;NAME\n044525225;ПАО СБЕРБАНК\n", 1, 0, "ошибка XML"},
        {"Empty", "", 1, 1, "обрывается"},
    };
    test::TempWorkdir dir;
    ASSERT_TRUE(loadEd807(handMade(kEdgeEntries), at("2022-06-30")).ok);
    const std::string bik = recordBytes<BikRecord>(), mco = recordBytes<McoRecord>(),
                      ksz = recordBytes<KszRecord>();
    for (const auto& c : cases) {
        const Ed807LoadResult r = loadEd807(c.bytes, at("2022-06-30"));
        EXPECT_FALSE(r.ok) << c.name;
        const std::string where = "Строка " + std::to_string(c.line) + ", позиция " +
                                  (c.column ? std::to_string(c.column) + ":" : "");
        EXPECT_EQ(r.message.rfind(where, 0), 0u) << c.name << ": " << r.message;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.name << ": " << r.message;
        EXPECT_EQ(recordBytes<BikRecord>(), bik) << c.name;
        EXPECT_EQ(recordBytes<McoRecord>(), mco) << c.name;
        EXPECT_EQ(recordBytes<KszRecord>(), ksz) << c.name;
    }
}

// Another program writing to one of the files: the load waits for it, and when it holds on past
// the lock-recovery time no file is changed and the load's message names the file held.
TEST(Ed807HandMade, AFileHeldElsewhereWaitsOrLoadsNothing) {
    test::TempWorkdir dir;
    ASSERT_TRUE(loadEd807(handMade(kEdgeEntries), at("2022-06-30")).ok);
    const std::string bik = recordBytes<BikRecord>(), mco = recordBytes<McoRecord>(),
                      ksz = recordBytes<KszRecord>(), bl2 = recordBytes<Bl2Record>();
    const std::string other = handMade(
        R"(<BICDirectoryEntry BIC="044525999"><ParticipantInfo NameP="ДРУГОЙ БАНК"/></BICDirectoryEntry>)");

    const auto holdBl2 = [](std::chrono::milliseconds howLong) {
        return std::thread([howLong] {
            sqlite3* db = nullptr;
            sqlite3_open("DATA/Bl2.dat", &db);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            std::this_thread::sleep_for(howLong);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
    };

    // Held longer than the file layer waits: nothing changes.
    std::thread holder = holdBl2(std::chrono::seconds(files::RecordFile::kLockRecoverySeconds + 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Ed807LoadResult failed = loadEd807(other, at("2022-06-30"));
    holder.join();
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.message.find("Bl2.dat"), std::string::npos) << failed.message;
    EXPECT_EQ(recordBytes<BikRecord>(), bik);
    EXPECT_EQ(recordBytes<McoRecord>(), mco);
    EXPECT_EQ(recordBytes<KszRecord>(), ksz);
    EXPECT_EQ(recordBytes<Bl2Record>(), bl2);

    // Let go within that time: the load goes through.
    holder = holdBl2(std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Ed807LoadResult waited = loadEd807(other, at("2022-06-30"));
    holder.join();
    EXPECT_TRUE(waited.ok) << waited.message;
    EXPECT_EQ(test::readRecords<BikRecord>().size(), 1u);
}

TEST(Ed807HandMade, UtfEightIsTakenWhenDeclared) {
    test::TempWorkdir dir;
    const std::string utf8 =
        R"(<?xml version="1.0" encoding="UTF-8"?><ED807 xmlns="urn:cbr-ru:ed:v2.0">)"
        R"(<BICDirectoryEntry BIC="044525225"><ParticipantInfo NameP="ПАО СБЕРБАНК"/>)"
        R"(</BICDirectoryEntry></ED807>)";
    ASSERT_TRUE(loadEd807(utf8, at("2022-06-30")).ok);
    EXPECT_EQ(test::readRecords<BikRecord>().at(0).NAME.utf8(), "ПАО СБЕРБАНК");
}

TEST(Bl2List, ReadsAccountsAndRefusesWhatIsNotOne) {
    const Result<std::vector<Bl2Record>> read =
        readBl2List("# note\n\n03100  Казначейский\r\n40702\n  40817 физлица\n");
    ASSERT_TRUE(read) << read.reason().text;
    const std::vector<Bl2Record>& ok = read.value();
    ASSERT_EQ(ok.size(), 3u);
    EXPECT_EQ(+ok[0].BS2, 3100);
    EXPECT_EQ(+ok[2].BS2, 40817);

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"40702\n4070\n", "строка 2"},
        {"40702\n407021\n", "строка 2"},
        {"40702x\n", "строка 1"},
        {"40702\n40702 again\n", "строка 2: счет 40702 уже есть"},
    };
    for (const auto& c : bad) {
        const Result<std::vector<Bl2Record>> r = readBl2List(c.text);
        EXPECT_FALSE(r) << c.text;
        EXPECT_NE(r.reason().text.find(c.error), std::string::npos)
            << c.text << " -> " << r.reason().text;
    }
    EXPECT_TRUE(readBl2List(shippedBl2List()).reason().text.empty());
}

TEST(Ed807Mapping, NamesAreCutAtAWord) {
    const struct {
        const char* name;
        std::size_t limit;
        const char* cut;
    } cases[] = {
        {"ПАО БАНК", 80, "ПАО БАНК"},
        {"ABC DEF GHI", 7, "ABC DEF"},  // the blank after the limit: cut there
        {"ABC DEF GHI", 9, "ABC DEF"},  // inside a word: back to the blank before it
        {"ABCDEFGHIJ", 5, "ABCDE"},     // one word longer than the limit
        {"ABC  DEF   ", 80, "ABC  DEF"},
    };
    for (const auto& c : cases) EXPECT_EQ(cutAtWord(c.name, c.limit), c.cut) << c.name;
}

}  // namespace
}  // namespace pordex::exchange
