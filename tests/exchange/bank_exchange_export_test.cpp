#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
#include "orders/dictionary_references.h"
#include "platform/runtime/codec.h"
#include "platform/runtime/date.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

namespace fs = std::filesystem;
using test::goodOrder;

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

const LONG kDay = DATE(12, 10, 2026);

// A working folder with the reference files under which goodOrder() passes, and a journal.
class BankExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetGlobals();
        test::storeBankReferences();
    }

    ExportResult run(LONG from, LONG to, std::string account = {}) {
        ExportRequest req{from, to, std::move(account), target, DATE(12, 12, 2026), 3600};
        Dictionary dct;
        return exportJournal(dct, req);
    }

    test::TempWorkdir work;
    fs::path target = work.path() / "1c_to_kl.txt";
};

TEST_F(BankExportTest, AJournalComesBackFieldForField) {
    std::vector<RewRecord> journal;
    for (int i = 0; i < 5; ++i) journal.push_back(goodOrder(100 + i, kDay - 2 + i % 3));
    journal[1].N_SC_A = test::kOtherPayerAccount;
    journal[2].P101 = "01";
    journal[2].P102 = "770101001";
    journal[2].P104 = "18210102010011000110";
    journal[2].P105 = "45382000";
    journal[2].P106 = "ТП";
    journal[2].P107_1 = "МС";
    journal[2].P107_2 = "11";
    journal[2].P107_3 = "2026";
    journal[2].P108 = "0";
    journal[2].P109_1 = "0";
    journal[2].P110 = "НС";
    journal[2].UIN = "0";
    journal[2].NAZ_PL = "1";
    journal[3].D_PLA = kDay + 5;
    journal[4].SUMMA = 0.01;
    journal[4].NDS = "0";
    journal[4].NAME = "{VO10100} Аванс.НДС не облагается.";
    test::storeRecords(journal);
    journal[2].P110.clear();  // field 110 is not filled on an order of today: it comes back empty

    const ExportResult r = run(kDay - 2, kDay);
    EXPECT_EQ(r.status, ExportResult::Status::Written);
    EXPECT_EQ(r.summary(), "Выгружено: 5, не прошли проверку: 0");
    EXPECT_EQ(r.exitStatus(), 0);

    const ReadResult back = readExchangeFile(target);
    ASSERT_TRUE(back.ok) << back.message;
    ASSERT_EQ(back.orders.size(), journal.size());
    // Oldest first; orders of one day in the order they were entered.
    const int expectedOrder[] = {0, 3, 1, 4, 2};
    for (std::size_t i = 0; i < journal.size(); ++i) {
        SCOPED_TRACE(i);
        test::expectSameOrder(back.orders[i], journal[expectedOrder[i]]);
    }
    // Both accounts are named in the header, in the order their first orders were written.
    const std::string utf8 = cp1251ToUtf8(contentOf(target));
    EXPECT_NE(utf8.find("РасчСчет=40702810900000000012\r\nРасчСчет=40702810700000000034\r\n"
                        "Документ=Платежное поручение\r\n"),
              std::string::npos);
    EXPECT_EQ(filesIn(work.path()), (std::vector<std::string>{"1c_to_kl.txt", "DATA"}));
}

TEST_F(BankExportTest, TheRangeAndTheAccountChooseTheOrders) {
    std::vector<RewRecord> journal = {goodOrder(1, kDay - 1), goodOrder(2, kDay),
                                      goodOrder(3, kDay + 1), goodOrder(4, kDay)};
    journal[3].N_SC_A = test::kOtherPayerAccount;
    test::storeRecords(journal);

    struct Case {
        LONG from, to;
        std::string account;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {kDay, kDay, "", {"2", "4"}},
        {kDay - 1, kDay + 1, "", {"1", "2", "4", "3"}},
        {kDay - 1, kDay + 1, test::kOtherPayerAccount, {"4"}},
        {kDay, kDay + 1, test::kPayerAccount, {"2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(exchangeDate(c.from) + ".." + exchangeDate(c.to) + " " + c.account);
        const ExportResult r = run(c.from, c.to, c.account);
        ASSERT_EQ(r.status, ExportResult::Status::Written) << r.error;
        std::vector<std::string> numbers;
        for (const RewRecord& o : readExchangeFile(target).orders)
            numbers.push_back(o.N_DOK.utf8());
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST_F(BankExportTest, OrdersThatFailTheirChecksAreListedAndLeftOut) {
    std::vector<RewRecord> journal;
    auto add = [&](int number, const std::function<void(RewRecord&)>& edit) {
        RewRecord r = goodOrder(number, kDay);
        edit(r);
        journal.push_back(r);
    };
    add(1, [](RewRecord&) {});
    add(2, [](RewRecord& r) { r.N_DOK = "7??"; });
    add(3, [](RewRecord& r) { r.MFO_B = 44525999; });
    add(4, [](RewRecord& r) { r.N_POL = ""; });
    add(5, [](RewRecord& r) { r.NDS = "ab"; });
    add(6, [](RewRecord& r) { r.SUMMA = -5; });
    add(7, [](RewRecord& r) {  // passes once the checks have completed it
        r.K_SC_B = "";
        r.N_BANK = "";
        r.NAME = "Оплата";
    });
    test::storeRecords(journal);
    // The form's switch does not reach the export: control switched off does not skip the checks.
    globals().KONTR = 1;

    const ExportResult r = run(kDay, kDay);
    EXPECT_EQ(r.status, ExportResult::Status::Written);
    EXPECT_EQ(r.summary(), "Выгружено: 2, не прошли проверку: 5");
    EXPECT_EQ(r.exitStatus(), 1);
    EXPECT_EQ(r.failureLines(),
              (std::vector<std::string>{
                  "N 7?? от 10.12.2026: Копия не перенумерована (номер с \"?\?\")",
                  "N 3 от 10.12.2026: Ошибочный код БИК ???",
                  "N 4 от 10.12.2026: Не заполнено: получатель",
                  "N 5 от 10.12.2026: Ставка НДС: число от 0 или -1",
                  "N 6 от 10.12.2026: Не заполнено: сумма (больше 0)",
              }));

    const ReadResult back = readExchangeFile(target);
    ASSERT_EQ(back.orders.size(), 2u);
    EXPECT_EQ(back.orders[0].N_DOK.utf8(), "1");
    // The file carries the order as the checks complete it; the journal keeps it as it was.
    EXPECT_EQ(back.orders[1].N_BANK.utf8(), "ПАО СБЕРБАНК г.Москва");
    EXPECT_EQ(back.orders[1].K_SC_B.utf8(), "30101810400000000225");
    EXPECT_EQ(back.orders[1].NAME.utf8(), "Оплата в т.ч. НДС 18%=1800.00");
    const std::vector<RewRecord> after = test::readRecords<RewRecord>();
    ASSERT_EQ(after.size(), journal.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(std::memcmp(&after[i], &journal[i], sizeof(RewRecord)), 0) << i;
}

// Whatever goes wrong, the name the user chose holds what it held before, and no temporary
// file is left behind.
class FullDisk : public AtomicFile {
  public:
    FullDisk(fs::path target, std::size_t room) : AtomicFile(std::move(target)), room_(room) {}

  protected:
    long writeSome(int fd, const char* data, std::size_t n) override {
        if (room_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t k = std::min(n, room_);
        room_ -= k;
        return AtomicFile::writeSome(fd, data, k);
    }

  private:
    std::size_t room_;
};

TEST_F(BankExportTest, NothingHalfWrittenIsLeftUnderTheChosenName) {
    std::vector<RewRecord> journal;
    for (int i = 0; i < 200; ++i) journal.push_back(goodOrder(i + 1, kDay));
    test::storeRecords(journal);
    {
        std::ofstream old(target, std::ios::binary);
        old << "previous file";
    }
    fs::create_directories(work.path() / "folder");

    struct Case {
        const char* name;
        fs::path file;
        FileOpener opener;
        std::string error;
    };
    const Case cases[] = {
        {"disk full part way", target,
         [](const fs::path& p) { return std::make_unique<FullDisk>(p, 100000); },
         "Ошибка записи файла " + target.string() + ": нет места на диске"},
        {"disk full at once", target,
         [](const fs::path& p) { return std::make_unique<FullDisk>(p, 0); },
         "Ошибка записи файла " + target.string() + ": нет места на диске"},
        {"no such folder",
         work.path() / "missing" / "1c_to_kl.txt",
         {},
         "Нельзя записать файл в папку " + (work.path() / "missing").string() + ": папки нет"},
        {"a folder under the name",
         work.path() / "folder",
         {},
         "Нельзя заменить файл " + (work.path() / "folder").string() + ": это папка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary dct;
        JournalOrders orders(dct, kDay, kDay, "");
        DictionaryReferences refs(dct);
        const ExportResult r =
            exportOrders(orders, refs, {kDay, kDay, "", c.file, kDay, 0}, c.opener);
        EXPECT_EQ(r.status, ExportResult::Status::Error);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.summary(), c.error);
        EXPECT_EQ(r.exitStatus(), 2);
        EXPECT_EQ(contentOf(target), "previous file");
        EXPECT_EQ(filesIn(work.path()),
                  (std::vector<std::string>{"1c_to_kl.txt", "DATA", "folder"}));
        EXPECT_TRUE(fs::is_empty(work.path() / "folder"));
    }

    // And when the write goes through, the old file is replaced whole.
    const ExportResult r = run(kDay, kDay);
    EXPECT_EQ(r.written, 200);
    EXPECT_EQ(readExchangeFile(target).orders.size(), 200u);
}

TEST_F(BankExportTest, NoFileWhenThereIsNothingToSend) {
    RewRecord copy = goodOrder(1, kDay);
    copy.N_DOK = "3??";
    test::storeRecords<RewRecord>({goodOrder(2, kDay - 10), copy});

    struct Case {
        LONG from, to;
        std::string account;
        std::string summary;
        int exit;
    };
    const Case cases[] = {
        {kDay - 5, kDay - 1, "", "Нет платежных поручений с 05.12.2026 по 09.12.2026", 2},
        {kDay - 20, kDay, test::kOtherPayerAccount,
         "Нет платежных поручений с 20.11.2026 по 10.12.2026 со счета 40702810700000000034", 2},
        {kDay, kDay, "",
         "Ни одно платежное поручение с 10.12.2026 по 10.12.2026 не прошло проверку", 1},
        {kDay, kDay - 1, "", "Неверный период: с 10.12.2026 по 09.12.2026", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        const ExportResult r = run(c.from, c.to, c.account);
        EXPECT_NE(r.status, ExportResult::Status::Written);
        EXPECT_EQ(r.written, 0);
        EXPECT_EQ(r.summary(), c.summary);
        EXPECT_EQ(r.exitStatus(), c.exit);
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(BankExportTest, TheJournalsAccountsAreOfferedOnceEach) {
    std::vector<RewRecord> journal = {goodOrder(1, kDay), goodOrder(2, kDay), goodOrder(3, kDay)};
    journal[1].N_SC_A = test::kOtherPayerAccount;
    journal[2].N_SC_A = "";
    test::storeRecords(journal);
    Dictionary dct;
    EXPECT_EQ(journalAccounts(dct),
              (std::vector<std::string>{test::kOtherPayerAccount, test::kPayerAccount}));
}

}  // namespace
}  // namespace pordex::exchange
