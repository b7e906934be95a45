#include "platform/files/record_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <thread>

#include "data/file_layouts.h"
#include "files/error_recorder.h"
#include "files/rebuilt_key.h"
#include "platform/files/record_sql.h"
#include "platform/runtime/codec.h"
#include "support/file_rights.h"
#include "support/pg_cluster.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using files::Direction;
using files::ErrorKind;
using files::Order;
using files::Position;
using files::RecordFile;
using files::Row;
using files::RowId;
using files::Status;

template <class R>
std::span<const std::byte> bytesOf(const R& r) {
    return {reinterpret_cast<const std::byte*>(&r), sizeof(R)};
}

template <class R>
R recordOf(const Row& row) {
    R r;
    EXPECT_EQ(row.bytes.size(), sizeof(R));
    std::memcpy(static_cast<void*>(&r), row.bytes.data(), sizeof(R));
    return r;
}

std::vector<Row> readAll(RecordFile& f, Order order, Direction dir = Direction::Forward,
                         const files::RecordFilter& filter = {}) {
    std::vector<Row> rows;
    EXPECT_TRUE(f.read(order, dir == Direction::Forward ? Position::first() : Position::last(), dir,
                       1u << 30, rows, filter));
    return rows;
}

std::vector<std::string> fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

// A raw connection to a record file, as another program would hold it.
struct RawDb {
    sqlite3* db = nullptr;
    explicit RawDb(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
    }
    ~RawDb() { sqlite3_close(db); }
    int exec(const std::string& s) {
        return sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr);
    }
    std::string text(const std::string& s) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, s.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    }
};

class RecordFileTest : public ::testing::Test {
  protected:
    test::TempWorkdir dir;
    test::ErrorRecorder errors;
};

// The cases every store must pass alike: the files of a test live in its working folder, or in
// a database of its own on the test process's private server.
using test::StoreKind;

class AnyStore : public RecordFileTest, public ::testing::WithParamInterface<StoreKind> {
  protected:
    void SetUp() override { ASSERT_TRUE(store.ready()) << store.why(); }

    // Before the files a derived fixture holds, so that they go to the store too.
    test::StoreFor store{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Stores, AnyStore, ::testing::Values(StoreKind::Folder, StoreKind::Server),
                         [](const auto& info) { return test::storeName(info.param); });

// ---- bytes in, bytes out ------------------------------------------------------------------

// Fills a record of any layout: every text byte position takes all 256 values over 256
// records; numbers take arbitrary bit patterns; unique keys get distinct values.
std::vector<std::byte> patternRecord(const files::FileDesc& d, int r, std::mt19937& rng) {
    std::vector<std::byte> rec(d.recordSize);
    static const double reals[] = {0.0,  0.01,      -1.5,  123456789.12, 1e308,
                                   -0.0, -4.9e-324, 1e-10, 5.0};
    for (std::size_t fi = 0; fi < d.fields.size(); ++fi) {
        const auto& f = d.fields[fi];
        std::byte* p = rec.data() + f.offset;
        bool uniqueKey = false;
        for (const auto& k : d.keys) uniqueKey |= k.unique && files::keyField(d, k) == fi;
        if (f.type == files::FieldType::String) {
            for (std::size_t j = 0; j < f.width; ++j)
                p[j] = static_cast<std::byte>((r + 7 * j + fi) % 256);
        } else if (f.type == files::FieldType::Real) {
            const double v = reals[(r + fi) % std::size(reals)];
            std::memcpy(p, &v, 8);
        } else if (uniqueKey) {
            const std::uint32_t v = static_cast<std::uint32_t>(r + 1);
            std::memcpy(p, &v, f.width);  // little-endian host, as the layouts are
        } else {
            for (std::size_t j = 0; j < f.width; ++j) p[j] = static_cast<std::byte>(rng());
        }
    }
    return rec;
}

// The payers' file with its number key only: what these cases write as another program would
// has no sort column to fill, as the account key's would need.
const files::FileDesc& payersByNumber() {
    static const files::FileDesc d = [] {
        files::FileDesc f = kbpFile();
        f.keys = f.keys.first(1);
        return f;
    }();
    return d;
}

TEST_P(AnyStore, EveryLayoutKeepsEveryByte) {
    std::mt19937 rng(42);
    for (const files::FileDesc* d : {&prpFile(), &bikFile(), &polFile(), &mcoFile(), &kszFile(),
                                     &knnFile(), &kbpFile(), &bl2File(), &rewFile()}) {
        SCOPED_TRACE(std::string(d->label));
        RecordFile f(*d);
        ASSERT_TRUE(f.open());
        std::vector<std::byte> all;
        for (int r = 0; r < 256; ++r) {
            auto rec = patternRecord(*d, r, rng);
            all.insert(all.end(), rec.begin(), rec.end());
        }
        ASSERT_TRUE(f.insertAll(all.data(), 256));
        f.close();
        ASSERT_TRUE(f.open());
        const auto rows = readAll(f, Order::file());
        ASSERT_EQ(rows.size(), 256u);
        for (int r = 0; r < 256; ++r) {
            const std::byte* want = all.data() + r * d->recordSize;
            ASSERT_EQ(std::memcmp(rows[r].bytes.data(), want, d->recordSize), 0) << "record " << r;
            std::vector<std::byte> got(d->recordSize);
            ASSERT_EQ(f.get(rows[r].id, got.data()), true);
            ASSERT_EQ(std::memcmp(got.data(), want, d->recordSize), 0);
        }
        EXPECT_EQ(f.count(), 256);
    }
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(RecordFileTest, TextIsStoredAsUtf8WithoutTrailingBlanksAndCheckedByTheSchema) {
    RecordFile f(payersByNumber());
    ASSERT_TRUE(f.open());
    KbpRecord k;
    k.NOMER = 3;
    k.N_PLA = "  ООО «Ромашка» №5";
    ASSERT_TRUE(f.insert(&k));
    f.close();

    RawDb raw("DATA/Kbp.dat");
    EXPECT_EQ(raw.text("SELECT N_PLA FROM KBP"), "  ООО «Ромашка» №5");
    EXPECT_EQ(raw.text("SELECT typeof(NOMER) FROM KBP"), "integer");
    // What another program might try to write is kept inside the field's type and width.
    const std::string cols = "(NOMER, N_PLA, INN_PLA, N_SC_A, MFO_A, K_SC_A, N_BANK, KPP, OKATO)";
    EXPECT_NE(raw.exec("INSERT INTO KBP " + cols + " VALUES (40000,'','','','','','','','')"),
              SQLITE_OK);
    EXPECT_NE(
        raw.exec("INSERT INTO KBP " + cols + " VALUES (7,'','1234567890123','','','','','','')"),
        SQLITE_OK);
    EXPECT_NE(raw.exec("INSERT INTO KBP " + cols + " VALUES ('x','','','','','','','','')"),
              SQLITE_OK);
    EXPECT_EQ(raw.exec("INSERT INTO KBP " + cols + " VALUES (8,'','','','','','','','')"),
              SQLITE_OK);
}

TEST_P(AnyStore, AnAmountThatIsNotANumberIsRefused) {
    RecordFile f(rewFile());
    ASSERT_TRUE(f.open());
    RewRecord r;
    r.SUMMA = std::nan("");
    EXPECT_FALSE(files::okOrReport(f.insert(&r), f));
    ASSERT_EQ(errors.reports().size(), 1u);
    EXPECT_EQ(errors.reports()[0].title, "Ошибка добавления записи");
    EXPECT_EQ(errors.reports()[0].text,
              "Возникла ошибка при создании записи. Ошибка: поле SUMMA не содержит числа.");
    EXPECT_EQ(f.count(), 0);
}

// ---- keys ---------------------------------------------------------------------------------

TEST_P(AnyStore, UniqueKeyRefusesASecondValueWithTheSystemsMessage) {
    RecordFile f(kbpFile());
    ASSERT_TRUE(f.open());
    KbpRecord a, b;
    a.NOMER = 1;
    a.N_PLA = "Первый";
    b.NOMER = 2;
    RowId idB = 0;
    ASSERT_TRUE(f.insert(&a));
    ASSERT_TRUE(f.insert(&b, &idB));
    KbpRecord dup = a;
    dup.N_PLA = "Второй с тем же номером";
    EXPECT_FALSE(files::okOrReport(f.insert(&dup), f));
    EXPECT_EQ(f.lastError(), files::ErrorCode::Duplicate);
    // Changing another record to a number already used is refused the same way.
    b.NOMER = 1;
    EXPECT_FALSE(files::okOrReport(f.update(idB, &b), f));

    const auto reports = errors.reports();
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& r : reports) {
        EXPECT_EQ(r.kind, ErrorKind::Notice);
        EXPECT_EQ(r.title, "Ошибка дублирования в ключе");
        EXPECT_EQ(r.text, "Добавление этой записи создает дублирование для ключа: Kbp:KEY_1");
    }
    EXPECT_EQ(f.count(), 2);
    KbpRecord key, out;
    key.NOMER = 1;
    ASSERT_EQ(f.fetch(0, &key, &out), true);
    EXPECT_TRUE(out.N_PLA.equalsUtf8("Первый"));
    key.NOMER = 2;
    EXPECT_EQ(f.fetch(0, &key, &out), true);
}

// A load goes in whole or not at all and names the record that was refused, also deep inside
// a load the store adds many records at a time.
TEST_P(AnyStore, ALoadRefusedByOneRecordAddsNoneAndNamesIt) {
    RecordFile payers(kbpFile());
    RecordFile orders(rewFile());
    ASSERT_TRUE(payers.open());
    ASSERT_TRUE(orders.open());
    std::vector<KbpRecord> kbp(1200);
    std::vector<RewRecord> rew(1200);
    for (std::size_t i = 0; i < kbp.size(); ++i) kbp[i].NOMER = static_cast<SHORT>(i + 1);
    for (std::size_t at : {std::size_t{0}, std::size_t{499}, std::size_t{500}, std::size_t{1199}}) {
        SCOPED_TRACE(at);
        std::vector<KbpRecord> dup = kbp;
        dup[at].NOMER = dup[at == 0 ? 1 : 0].NOMER;
        std::size_t failedAt = RecordFile::kNoRecord;
        EXPECT_FALSE(payers.insertAll(dup.data(), dup.size(), &failedAt));
        EXPECT_EQ(failedAt, at == 0 ? 1 : at);
        EXPECT_EQ(payers.lastError(), files::ErrorCode::Duplicate);
        EXPECT_EQ(payers.count(), 0);

        std::vector<RewRecord> bad = rew;
        bad[at].SUMMA = std::nan("");
        failedAt = RecordFile::kNoRecord;
        EXPECT_FALSE(orders.insertAll(bad.data(), bad.size(), &failedAt));
        EXPECT_EQ(failedAt, at);
        EXPECT_EQ(orders.count(), 0);
    }
    RowId last = 0;
    ASSERT_TRUE(payers.insertAll(kbp.data(), kbp.size(), nullptr, &last));
    EXPECT_EQ(payers.count(), 1200);
    KbpRecord out;
    ASSERT_EQ(payers.get(last, &out), true);
    EXPECT_EQ(SHORT{out.NOMER}, 1200);
}

TEST_P(AnyStore, ZeroAndBlankValuesAreStoredButOutsideTheirKey) {
    RecordFile kbp(kbpFile());
    ASSERT_TRUE(kbp.open());
    KbpRecord k;
    for (SHORT n : {0, 5, 0, 2}) {
        k.NOMER = n;
        ASSERT_TRUE(kbp.insert(&k)) << n;  // two zeros never collide
    }
    EXPECT_EQ(kbp.count(), 4);
    EXPECT_EQ(readAll(kbp, Order::file()).size(), 4u);
    std::vector<SHORT> keyed;
    for (const Row& r : readAll(kbp, Order::byKey(0)))
        keyed.push_back(SHORT{recordOf<KbpRecord>(r).NOMER});
    EXPECT_EQ(keyed, (std::vector<SHORT>{2, 5}));
    KbpRecord out;
    k.NOMER = 0;
    EXPECT_EQ(kbp.fetch(0, &k, &out), false);

    RecordFile ksz(kszFile());
    ASSERT_TRUE(ksz.open());
    KszRecord z;
    z.KS = "";
    ASSERT_TRUE(ksz.insert(&z));
    z.KS = "30101810400000000225";
    ASSERT_TRUE(ksz.insert(&z));
    EXPECT_EQ(readAll(ksz, Order::byKey(0)).size(), 1u);
    EXPECT_EQ(readAll(ksz, Order::file()).size(), 2u);
    EXPECT_TRUE(errors.reports().empty());
}

TEST_P(AnyStore, NocaseKeysFoldLatinAndCyrillic) {
    RecordFile f(kszFile());
    ASSERT_TRUE(f.open());
    for (const char* ks : {"abc", "СЧЕТА", "ABD", "Abb", "счет", "abc"}) {
        KszRecord z;
        z.KS = ks;
        ASSERT_TRUE(f.insert(&z)) << ks;  // duplicates allowed
    }
    std::vector<std::string> order;
    for (const Row& r : readAll(f, Order::byKey(0)))
        order.push_back(recordOf<KszRecord>(r).KS.utf8());
    EXPECT_EQ(order, (std::vector<std::string>{"Abb", "abc", "abc", "ABD", "счет", "СЧЕТА"}));

    KszRecord key, out;
    key.KS = "ABC";
    ASSERT_EQ(f.fetch(0, &key, &out), true);
    EXPECT_EQ(out.KS.utf8(), "abc");
    key.KS = "СЧЕТ";
    ASSERT_EQ(f.fetch(0, &key, &out), true);
    EXPECT_EQ(out.KS.utf8(), "счет");
    key.KS = "сч";
    EXPECT_EQ(f.fetch(0, &key, &out), false);
}

// A file with a unique text key, to show that NOCASE also governs uniqueness.
struct NameRecord {
    Str<20> NAME;
};
constexpr files::FieldDesc nameFields[] = {PORDEX_FIELD(NameRecord, NAME)};
constexpr files::KeyDesc nameKeys[] = {
    {.name = "KEY_1", .description = "Nam:KEY_1", .fields = {"NAME"}, .unique = true}};
const files::FileDesc nameFile{"NAM", "DATA/Nam.dat", sizeof(NameRecord), nameFields, nameKeys};

TEST_P(AnyStore, NocaseUniqueKeyRefusesTheSameNameInOtherCase) {
    RecordFile f(nameFile);
    ASSERT_TRUE(f.open());
    NameRecord n;
    n.NAME = "Ромашка";
    ASSERT_TRUE(f.insert(&n));
    n.NAME = "РОМАШКА";
    EXPECT_FALSE(files::okOrReport(f.insert(&n), f));
    ASSERT_EQ(errors.reports().size(), 1u);
    EXPECT_EQ(errors.reports()[0].text,
              "Добавление этой записи создает дублирование для ключа: Nam:KEY_1");
    n.NAME = "Ромашка 2";
    EXPECT_TRUE(f.insert(&n));
}

// Text keys order by the Windows-1251 bytes of the fixed-width field: a shorter text as if
// blank padded (so a control byte after it comes first), Latin before Cyrillic, Ё and № where
// the code page has them, case folded in both scripts. Ties stay in file order.
TEST_P(AnyStore, TextKeysFollowTheCodePageWithBlankPaddingAndFolding) {
    const std::vector<std::string> ordered = {"ab\x01", "ab",     "AB", "ab!",  "abc",
                                              "Zebra",  "zeta",   "ёж", "Ёлка", "№5",
                                              "аист",   "Яблоко", "яма"};
    const std::vector<std::string> added = {"яма",    "ab!",  "Ёлка", "ab",   "Zebra",  "№5", "abc",
                                            "ab\x01", "аист", "AB",   "zeta", "Яблоко", "ёж"};
    RecordFile f(kszFile());
    ASSERT_TRUE(f.open());
    for (const std::string& ks : added) {
        KszRecord z;
        z.KS = ks;
        ASSERT_TRUE(f.insert(&z)) << ks;
    }
    std::vector<std::string> order;
    for (const Row& r : readAll(f, Order::byKey(0)))
        order.push_back(recordOf<KszRecord>(r).KS.utf8());
    EXPECT_EQ(order, ordered);

    // The locator and the fetch compare the same way.
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"AB", "ab"}, {"AB!", "ab!"}, {"ё", "ёж"}, {"ЁЛКА", "Ёлка"}, {"я", "Яблоко"}, {"ЯМЫ", ""}};
    for (const auto& [probe, first] : probes) {
        SCOPED_TRACE(probe);
        KszRecord key;
        key.KS = probe;
        std::vector<Row> rows;
        ASSERT_TRUE(
            f.read(Order::byKey(0), Position::atKey(bytesOf(key)), Direction::Forward, 1, rows));
        EXPECT_EQ(rows.empty() ? "" : recordOf<KszRecord>(rows[0]).KS.utf8(), first);
    }
    KszRecord key, out;
    key.KS = "ЯМА";
    ASSERT_EQ(f.fetch(0, &key, &out), true);
    EXPECT_EQ(out.KS.utf8(), "яма");
}

// The journal's document numbers, within one date from the highest down: a leading number
// (blanks and zeros before it aside) by its value, then the rest of the text, then the whole
// text; texts without a number after all numbered ones.
TEST_P(AnyStore, DocumentNumbersOrderByTheirValue) {
    const std::vector<std::string> ascending = {" 7",   "007",   "7", "15", "15??", "15а", "762",
                                                "2204", "99999", "",  "А1", "Я",    "б"};
    const std::vector<std::string> added = {"762", "Я",  "15а", "7",  "",      "2204", "007",
                                            "б",   "15", " 7",  "А1", "99999", "15??"};
    RecordFile f(rewFile());
    ASSERT_TRUE(f.open());
    for (const std::string& n : added) {
        RewRecord r;
        r.DDD = 5;
        r.N_DOK = n;
        ASSERT_TRUE(f.insert(&r)) << n;
    }
    std::vector<std::string> order;
    for (const Row& r : readAll(f, Order::byKey(0)))
        order.push_back(
            std::string(reinterpret_cast<const char*>(recordOf<RewRecord>(r).N_DOK.bytes), 5));
    std::vector<std::string> want;
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) {
        std::string padded = utf8ToCp1251(*it);
        padded.resize(5, ' ');
        want.push_back(padded);
    }
    EXPECT_EQ(order, want);
}

// A position that holds no record of the file is reported as such; the file stays open.
TEST_P(AnyStore, APositionOfAnotherFileIsABadPosition) {
    RecordFile f(kbpFile());
    ASSERT_TRUE(f.open());
    KbpRecord k;
    k.NOMER = 1;
    RowId id = 0;
    ASSERT_TRUE(f.insert(&k, &id));
    const std::vector<std::byte> shorter(sizeof(KbpRecord) - 1), longer(sizeof(KbpRecord) + 1);
    for (const Position& p : {Position::atKey(shorter), Position::before(id, longer),
                              Position::after(id, std::span<const std::byte>{})}) {
        errors.clear();
        std::vector<Row> rows;
        EXPECT_FALSE(files::okOrReport(f.read(Order::byKey(0), p, Direction::Forward, 5, rows), f));
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(f.lastError(), files::ErrorCode::BadPosition);
        ASSERT_EQ(errors.reports().size(), 1u);
        EXPECT_EQ(errors.reports()[0].title, "Ошибка доступа к записи");
        EXPECT_EQ(errors.reports()[0].text,
                  "Ошибка: (неверная позиция) возникла при доступе к файлу DATA/Kbp.dat.  "
                  "Возвращаемся к предыдущему окну.");
        EXPECT_TRUE(f.isOpen());
    }
    EXPECT_EQ(readAll(f, Order::byKey(0)).size(), 1u);
    f.close();
    std::vector<Row> rows;
    EXPECT_FALSE(files::okOrReport(
        f.read(Order::byKey(0), Position::first(), Direction::Forward, 5, rows), f));
    EXPECT_EQ(f.lastError(), files::ErrorCode::NotOpen);
}

TEST_P(AnyStore, FileOrderIsTheOrderOfAddingAlsoAfterDeletes) {
    RecordFile f(kbpFile());
    ASSERT_TRUE(f.open());
    std::vector<RowId> ids;
    for (SHORT n = 1; n <= 5; ++n) {
        KbpRecord k;
        k.NOMER = static_cast<SHORT>(10 - n);
        RowId id;
        ASSERT_TRUE(f.insert(&k, &id));
        ids.push_back(id);
    }
    ASSERT_TRUE(f.remove(ids[1]));
    ASSERT_TRUE(f.remove(ids[4]));  // the last one: its place must not be taken again
    KbpRecord k;
    k.NOMER = 20;
    ASSERT_TRUE(f.insert(&k));
    std::vector<SHORT> order;
    for (const Row& r : readAll(f, Order::file()))
        order.push_back(SHORT{recordOf<KbpRecord>(r).NOMER});
    EXPECT_EQ(order, (std::vector<SHORT>{9, 7, 6, 20}));
    EXPECT_EQ(f.count(), 4);
    // A record deleted meanwhile cannot be deleted or changed again; the user is told.
    EXPECT_FALSE(files::okOrReport(f.remove(ids[1]), f));
    EXPECT_FALSE(files::okOrReport(f.update(ids[1], &k), f));
    EXPECT_EQ(errors.titles(),
              (std::vector<std::string>{"Запись не удаляется", "Запись не обновляется"}));
    EXPECT_EQ(errors.reports()[0].text,
              "Возникла ошибка (запись не найдена) при удалении записи из DATA/Kbp.dat файла.");
    EXPECT_EQ(errors.reports()[1].text,
              "Возникла ошибка (запись не найдена) при внесении изменений в файл DATA/Kbp.dat.");
}

// A change saved over a record that another connection changed or deleted since it was read is
// refused, never silently written over it; without the record as read, the change is made.
TEST_P(AnyStore, AChangeOverARecordChangedSinceItWasReadIsRefused) {
    RecordFile mine(rewFile()), theirs(rewFile());
    ASSERT_TRUE(mine.open());
    ASSERT_TRUE(theirs.open());
    RewRecord r;
    r.DDD = 1;
    r.N_DOK = "7";
    r.SUMMA = 100;
    RowId id = 0;
    ASSERT_TRUE(mine.insert(&r, &id));
    const RewRecord asRead = r;

    RewRecord theirChange = r;
    theirChange.SUMMA = 200;
    ASSERT_TRUE(theirs.update(id, &theirChange, &asRead));
    RewRecord myChange = r;
    myChange.SUMMA = 300;
    EXPECT_FALSE(files::okOrReport(mine.update(id, &myChange, &asRead), mine));
    EXPECT_EQ(mine.lastError(), files::ErrorCode::Stale);
    RewRecord stored;
    ASSERT_EQ(mine.get(id, &stored), true);
    EXPECT_EQ(double{stored.SUMMA}, 200.0);
    // Read again, the change goes through.
    EXPECT_TRUE(mine.update(id, &myChange, &stored));
    ASSERT_TRUE(theirs.remove(id));
    EXPECT_FALSE(files::okOrReport(mine.update(id, &myChange, &myChange), mine));
    EXPECT_EQ(mine.lastError(), files::ErrorCode::Stale);

    const auto reports = errors.reports();
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& rep : reports) {
        EXPECT_EQ(rep.title, "Запись не обновляется");
        EXPECT_EQ(rep.text,
                  "Возникла ошибка (запись изменена или удалена другой рабочей станцией) при "
                  "внесении изменений в файл DATA/Rew.dat.");
    }
    EXPECT_EQ(mine.count(), 0);
}

// The payers' file with its account key unique too, for a refusal by a key other than the first.
const files::FileDesc& payersUniqueByAccount() {
    static const std::array<files::KeyDesc, 2> keys = [] {
        std::array<files::KeyDesc, 2> k{kbpFile().keys[0], kbpFile().keys[1]};
        k[1].unique = true;
        return k;
    }();
    static const files::FileDesc d = [] {
        files::FileDesc f = kbpFile();
        f.keys = keys;
        return f;
    }();
    return d;
}

// Each store tells which key refused a change: the message names that key, not the first.
TEST_P(AnyStore, ARefusalNamesTheKeyThatRefused) {
    RecordFile f(payersUniqueByAccount());
    ASSERT_TRUE(f.open());
    KbpRecord a, b;
    a.NOMER = 1;
    a.N_SC_A = "40702810900000000001";
    b = a;
    b.NOMER = 2;
    ASSERT_TRUE(f.insert(&a));
    EXPECT_FALSE(files::okOrReport(f.insert(&b), f));
    EXPECT_EQ(f.lastError(), files::ErrorCode::Duplicate);
    ASSERT_EQ(errors.reports().size(), 1u);
    EXPECT_EQ(errors.reports()[0].text,
              "Добавление этой записи создает дублирование для ключа: Kbp:KEY_2");
}

// ---- ordered reading ------------------------------------------------------------------------

// N_DOK as the journal's key compares it, ascending: a leading number (blanks and zeros before
// it aside) by its value, numbered texts before the others, then the rest and the whole text as
// Windows-1251 bytes, blank padded.
int compareNumbers(const Str<5>& a, const Str<5>& b) {
    auto split = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        std::size_t n = 0;
        while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
        std::string_view digits = s.substr(0, n);
        while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
        std::string rest(s.substr(n));
        rest.resize(5, ' ');
        return std::pair{std::string(digits), rest};
    };
    const auto [da, ra] = split(a.raw());
    const auto [db, rb] = split(b.raw());
    if (da.empty() != db.empty()) return da.empty() ? 1 : -1;
    if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
    if (const int c = da.compare(db)) return c;
    if (const int c = std::memcmp(ra.data(), rb.data(), 5)) return c;
    return std::memcmp(a.bytes, b.bytes, 5);
}

// Orders REW as the journal's key does: DDD ascending without 0, N_DOK descending (numbers by
// value), then file order.
struct JournalModel {
    std::vector<std::pair<RowId, RewRecord>> all;  // file order

    std::vector<std::pair<RowId, RewRecord>> keyOrder() const {
        std::vector<std::pair<RowId, RewRecord>> k;
        for (const auto& e : all)
            if (e.second.DDD != 0) k.push_back(e);
        std::stable_sort(k.begin(), k.end(), [](const auto& a, const auto& b) {
            if (a.second.DDD != b.second.DDD) return a.second.DDD < b.second.DDD;
            const int c = compareNumbers(a.second.N_DOK, b.second.N_DOK);
            if (c != 0) return c > 0;
            return a.first < b.first;
        });
        return k;
    }
};

std::vector<RowId> ids(const std::vector<Row>& rows) {
    std::vector<RowId> v;
    for (const Row& r : rows) v.push_back(r.id);
    return v;
}

std::vector<RowId> ids(const std::vector<std::pair<RowId, RewRecord>>& rows, std::size_t from,
                       std::size_t n, bool backward) {
    std::vector<RowId> v;
    for (std::size_t i = 0; i < n; ++i) {
        if (backward) {
            if (from < i + 1) break;
            v.push_back(rows[from - 1 - i].first);
        } else {
            if (from + i >= rows.size()) break;
            v.push_back(rows[from + i].first);
        }
    }
    return v;
}

class OrderedReading : public AnyStore {
  protected:
    void SetUp() override {
        AnyStore::SetUp();
        ASSERT_TRUE(file.open());
        std::mt19937 rng(7);
        const char* numbers[] = {"1", "2", "10", "9", "А1", "", "1", "Я"};
        std::vector<RewRecord> recs(600);
        for (auto& r : recs) {
            r.DDD = static_cast<LONG>(rng() % 24) - 3;  // zeros and negatives among them
            r.N_DOK = numbers[rng() % std::size(numbers)];
            r.SUMMA = rng() % 1000;
        }
        RowId last = 0;
        ASSERT_TRUE(file.insertAll(recs.data(), recs.size(), nullptr, &last));
        for (std::size_t i = 0; i < recs.size(); ++i)
            model.all.emplace_back(last - static_cast<RowId>(recs.size() - 1 - i), recs[i]);
        keyed = model.keyOrder();
    }

    std::vector<Row> page(Order o, const Position& p, Direction d, std::size_t n,
                          const files::RecordFilter& filter = {}) {
        std::vector<Row> rows;
        EXPECT_TRUE(file.read(o, p, d, n, rows, filter));
        return rows;
    }

    RecordFile file{rewFile()};
    JournalModel model;
    std::vector<std::pair<RowId, RewRecord>> keyed;
};

INSTANTIATE_TEST_SUITE_P(Stores, OrderedReading,
                         ::testing::Values(StoreKind::Folder, StoreKind::Server),
                         [](const auto& info) { return test::storeName(info.param); });

TEST_P(OrderedReading, PagingThroughTheWholeKeyEitherWayMatchesTheModel) {
    for (Direction d : {Direction::Forward, Direction::Backward}) {
        const bool back = d == Direction::Backward;
        std::vector<RowId> seen;
        Position p = back ? Position::last() : Position::first();
        for (;;) {
            auto rows = page(Order::byKey(0), p, d, 7);
            for (const Row& r : rows) seen.push_back(r.id);
            if (rows.size() < 7) break;
            p = back ? Position::before(rows.back().id, rows.back().bytes)
                     : Position::after(rows.back().id, rows.back().bytes);
        }
        EXPECT_EQ(seen, ids(keyed, back ? keyed.size() : 0, keyed.size(), back));
    }
}

TEST_P(OrderedReading, ReadsFromAnyPlaceInEitherDirection) {
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, keyed.size() / 2, keyed.size() - 1}) {
        SCOPED_TRACE(i);
        const auto& [id, rec] = keyed[i];
        const Position before = Position::before(id, bytesOf(rec));
        const Position after = Position::after(id, bytesOf(rec));
        const Order key = Order::byKey(0);
        EXPECT_EQ(ids(page(key, before, Direction::Forward, 9)), ids(keyed, i, 9, false));
        EXPECT_EQ(ids(page(key, after, Direction::Forward, 9)), ids(keyed, i + 1, 9, false));
        EXPECT_EQ(ids(page(key, before, Direction::Backward, 9)), ids(keyed, i, 9, true));
        EXPECT_EQ(ids(page(key, after, Direction::Backward, 9)), ids(keyed, i + 1, 9, true));
    }
}

TEST_P(OrderedReading, LocatorStartsAtTheFirstRecordWithAKeyAtOrAfterTheValue) {
    for (LONG v : {-5, -1, 1, 7, 20, 21}) {
        SCOPED_TRACE(v);
        RewRecord probe;
        probe.DDD = v;
        std::size_t at = 0;
        while (at < keyed.size() && keyed[at].second.DDD < v) ++at;
        const Position p = Position::atKey(bytesOf(probe));
        EXPECT_EQ(ids(page(Order::byKey(0), p, Direction::Forward, 5)), ids(keyed, at, 5, false));
        EXPECT_EQ(ids(page(Order::byKey(0), p, Direction::Backward, 5)), ids(keyed, at, 5, true));
    }
}

TEST_P(OrderedReading, FileOrderAndPositionsOfDeletedRecords) {
    const auto& all = model.all;
    EXPECT_EQ(ids(page(Order::file(), Position::first(), Direction::Forward, 1000)),
              ids(all, 0, all.size(), false));
    const auto& [id, rec] = all[100];
    EXPECT_EQ(ids(page(Order::file(), Position::after(id, bytesOf(rec)), Direction::Backward, 3)),
              ids(all, 101, 3, true));
    // A list keeps its place when the record it stands on is deleted by someone else.
    const std::size_t k = keyed.size() / 3;
    ASSERT_TRUE(file.remove(keyed[k].first));
    EXPECT_EQ(ids(page(Order::byKey(0), Position::after(keyed[k].first, bytesOf(keyed[k].second)),
                       Direction::Forward, 4)),
              ids(keyed, k + 1, 4, false));
    EXPECT_EQ(ids(page(Order::byKey(0), Position::after(keyed[k].first, bytesOf(keyed[k].second)),
                       Direction::Backward, 4)),
              ids(keyed, k, 4, true));
}

TEST_P(OrderedReading, FilterRunsInsideTheReadAndPagesStayFull) {
    auto isOne = [](const std::byte* rec) {
        RewRecord r;
        std::memcpy(static_cast<void*>(&r), rec, sizeof r);
        return r.N_DOK.equalsUtf8("1");
    };
    std::vector<std::pair<RowId, RewRecord>> wanted;
    for (const auto& e : keyed)
        if (e.second.N_DOK.equalsUtf8("1")) wanted.push_back(e);
    ASSERT_GT(wanted.size(), 20u);
    auto first = page(Order::byKey(0), Position::first(), Direction::Forward, 10, isOne);
    EXPECT_EQ(ids(first), ids(wanted, 0, 10, false));
    auto next = page(Order::byKey(0), Position::after(first.back().id, first.back().bytes),
                     Direction::Forward, 10, isOne);
    EXPECT_EQ(ids(next), ids(wanted, 10, 10, false));
    auto last = page(Order::byKey(0), Position::last(), Direction::Backward, 10, isOne);
    EXPECT_EQ(ids(last), ids(wanted, wanted.size(), 10, true));
}

// Every read seeks through an index and none sorts: the cost of a page does not depend on the
// size of the file.
TEST_F(RecordFileTest, EveryReadUsesTheIndexAndNeverSorts) {
    for (const files::FileDesc* d : {&prpFile(), &bikFile(), &polFile(), &mcoFile(), &kszFile(),
                                     &knnFile(), &kbpFile(), &bl2File(), &rewFile(), &nameFile}) {
        RecordFile f(*d);
        ASSERT_TRUE(f.open());
        f.close();
        RawDb raw(std::string(d->path));
        auto plan = [&](const std::string& q) {
            std::string lines;
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(
                sqlite3_prepare_v2(raw.db, ("EXPLAIN QUERY PLAN " + q).c_str(), -1, &st, nullptr),
                SQLITE_OK)
                << q;
            while (sqlite3_step(st) == SQLITE_ROW)
                lines +=
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + "\n";
            sqlite3_finalize(st);
            return lines;
        };
        for (int key = -1; key < static_cast<int>(d->keys.size()); ++key) {
            for (auto kind : {Position::Kind::First, Position::Kind::Last, Position::Kind::AtKey,
                              Position::Kind::Before, Position::Kind::After}) {
                for (auto dir : {Direction::Forward, Direction::Backward}) {
                    for (const auto& q : files::sql::seekQueries(*d, Order{key}, kind, dir)) {
                        const std::string p = plan(q.sql);
                        SCOPED_TRACE(q.sql + "\n" + p);
                        EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos);
                        if (key >= 0) {
                            const std::string index = "INDEX " + files::sql::indexName(*d, key);
                            EXPECT_TRUE(p.find(index + " ") != std::string::npos ||
                                        p.find(index + "\n") != std::string::npos);
                        }
                        const bool positioned =
                            kind != Position::Kind::First && kind != Position::Kind::Last;
                        if (positioned && (key >= 0 || kind != Position::Kind::AtKey)) {
                            EXPECT_EQ(p.rfind("SEARCH", 0), 0u);
                        }
                    }
                }
            }
            if (key >= 0) {
                for (const auto& q :
                     {files::sql::fetchQuery(*d, key), files::sql::duplicateQuery(*d, key)}) {
                    const std::string p = plan(q);
                    EXPECT_EQ(p.rfind("SEARCH", 0), 0u) << q << "\n" << p;
                    EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << q << "\n" << p;
                }
            }
        }
    }
}

// ---- opening ------------------------------------------------------------------------------

TEST_F(RecordFileTest, MissingFilesAndFolderAreCreatedEmpty) {
    std::filesystem::remove_all(dir.data());
    RecordFile rew(rewFile()), prp(prpFile());
    ASSERT_TRUE(rew.open());
    ASSERT_TRUE(prp.open());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "DATA" / "Rew.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "PRP"));
    EXPECT_EQ(rew.count(), 0);
    EXPECT_EQ(prp.count(), 0);
    EXPECT_FALSE(rew.readOnly());
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(RecordFileTest, AFileThatCannotBeCreatedEndsTheProgram) {
    std::filesystem::remove_all(dir.data());
    std::ofstream(dir.data()) << "not a folder";
    RecordFile f(rewFile());
    EXPECT_FALSE(files::okOrReport(f.open(), f));
    EXPECT_FALSE(f.isOpen());
    ASSERT_EQ(errors.reports().size(), 1u);
    const auto r = errors.reports()[0];
    EXPECT_EQ(r.kind, ErrorKind::Fatal);
    EXPECT_EQ(r.title, "Ошибка создания файла");
    EXPECT_EQ(r.text, "Ошибка: (" + f.lastErrorText() +
                          ") создания DATA/Rew.dat.  Press OK to end this application");
    EXPECT_EQ(errors.ends(), 1);
}

TEST_F(RecordFileTest, GarbageOrForeignFileIsReportedAndLeftUntouched) {
    std::string garbage(5000, '\0');
    std::mt19937 rng(3);
    for (char& c : garbage) c = static_cast<char>(rng());
    {
        sqlite3* db;
        sqlite3_open("DATA/foreign.db", &db);
        sqlite3_exec(db, "CREATE TABLE REW (x); INSERT INTO REW VALUES (1)", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    std::ifstream in("DATA/foreign.db", std::ios::binary);
    const std::string foreign((std::istreambuf_iterator<char>(in)), {});
    for (const std::string& content : {garbage, std::string("hello"), foreign}) {
        errors.clear();
        std::ofstream("DATA/Rew.dat", std::ios::binary | std::ios::trunc) << content;
        RecordFile f(rewFile());
        EXPECT_FALSE(files::okOrReport(f.open(), f));
        ASSERT_EQ(errors.reports().size(), 1u);
        const auto r = errors.reports()[0];
        EXPECT_EQ(r.kind, ErrorKind::Fatal);
        EXPECT_EQ(r.title, "Ошибка доступа к файлу");
        EXPECT_EQ(r.text, "Файл DATA/Rew.dat не может быть открыт.  Ошибка: " + f.lastErrorText() +
                              ".  Press OK to end this application");
        EXPECT_EQ(errors.ends(), 1);
        EXPECT_EQ(fileBytes("DATA/Rew.dat")[0], content);
        for (const char* side : {"DATA/Rew.dat-journal", "DATA/Rew.dat-wal"})
            EXPECT_FALSE(std::filesystem::exists(side));
    }
}

TEST_F(RecordFileTest, AnEmptyFileBecomesAnEmptyRecordFile) {
    std::ofstream("DATA/Bl2.dat").close();
    RecordFile f(bl2File());
    ASSERT_TRUE(f.open());
    Bl2Record b;
    b.BS2 = 40702;
    EXPECT_TRUE(f.insert(&b));
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(RecordFileTest, DroppedOrChangedKeysAreRebuiltWithANotice) {
    const std::vector<std::string> damage = {
        "DROP INDEX KBP_KEY_1",
        "DROP INDEX KBP_KEY_1; CREATE INDEX KBP_KEY_1 ON KBP (NOMER)",  // no longer unique
        "CREATE INDEX extra ON KBP (N_PLA)",
        "DROP TRIGGER _count_insert; INSERT INTO KBP (NOMER, N_PLA, INN_PLA, N_SC_A, MFO_A, "
        "K_SC_A, N_BANK, KPP, OKATO) VALUES (9, '', '', '', '', '', '', '', '')",
    };
    for (const std::string& sqlDamage : damage) {
        SCOPED_TRACE(sqlDamage);
        std::filesystem::remove("DATA/Kbp.dat");
        test::holdPayerOne(payersByNumber());
        {
            RawDb raw("DATA/Kbp.dat");
            ASSERT_EQ(raw.exec(sqlDamage), SQLITE_OK);
        }
        RecordFile f(payersByNumber());
        test::expectPayersKeyRebuilt(f, errors);
    }
}

TEST_F(RecordFileTest, KeyThatCannotBeRebuiltEndsTheProgram) {
    test::holdPayerOne(payersByNumber());
    {
        RawDb raw("DATA/Kbp.dat");
        ASSERT_EQ(raw.exec("DROP INDEX KBP_KEY_1; INSERT INTO KBP SELECT NULL, NOMER, N_PLA, "
                           "INN_PLA, N_SC_A, MFO_A, K_SC_A, N_BANK, KPP, OKATO FROM KBP"),
                  SQLITE_OK);
    }
    RecordFile f(payersByNumber());
    EXPECT_FALSE(files::okOrReport(f.open(), f));
    EXPECT_EQ(errors.titles(), (std::vector<std::string>{"Неверный ключ", "Ключ не построен"}));
    EXPECT_EQ(errors.reports()[1].kind, ErrorKind::Fatal);
    EXPECT_EQ(errors.reports()[1].text,
              "Ошибка: (в ключе повторяются значения) восстановления ключа для DATA/Kbp.dat.  "
              "Press OK to end this application");
    EXPECT_EQ(errors.ends(), 1);
    RawDb raw("DATA/Kbp.dat");
    EXPECT_EQ(raw.text("SELECT count(*) FROM KBP"), "2");  // nothing lost
}

// Turns a file written now into one of schema version 2, as the program wrote them before it
// kept sort columns: its text keys indexed with collations of its own (`oldIndexes`, the
// statements of that version), which no plain reader has.
void makeVersion2(const files::FileDesc& d, const std::vector<std::string>& oldIndexes) {
    RawDb raw(std::string(d.path));
    files::sql::registerLegacyCollations(raw.db);
    std::vector<std::string> stmts;
    for (const auto& k : d.keys)
        stmts.push_back("DROP INDEX \"" + std::string(d.label) + "_" + std::string(k.name) + "\"");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db, ("PRAGMA table_info(\"" + std::string(d.label) + "\")").c_str(), -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string col = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (col[0] == '_' && col != "_rec")
            stmts.push_back("ALTER TABLE \"" + std::string(d.label) + "\" DROP COLUMN \"" + col +
                            "\"");
    }
    sqlite3_finalize(st);
    stmts.insert(stmts.end(), oldIndexes.begin(), oldIndexes.end());
    stmts.push_back("PRAGMA user_version = 2");
    // A rollback journal, which a reader who may not write the folder can read without.
    stmts.push_back("PRAGMA journal_mode = delete");
    for (const auto& s : stmts) ASSERT_EQ(raw.exec(s), SQLITE_OK) << s;
}

// What a reader sees of a file: every record in file order, and the key's order.
struct Seen {
    std::vector<std::pair<RowId, std::vector<std::byte>>> records;
    std::vector<RowId> keyOrder;
    bool operator==(const Seen&) const = default;
};

Seen seen(RecordFile& f) {
    Seen s;
    for (Row& r : readAll(f, Order::file())) s.records.emplace_back(r.id, std::move(r.bytes));
    s.keyOrder = ids(readAll(f, Order::byKey(0)));
    return s;
}

TEST_F(RecordFileTest, FilesOfTheOlderSchemaAreReadAsTheyAreAndConvertedWhenWritable) {
    RecordFile rew(rewFile()), ksz(kszFile());
    ASSERT_TRUE(rew.open());
    ASSERT_TRUE(ksz.open());
    const char* numbers[] = {"2204", "762", "15??", "", "А1", " 7", "007"};
    const char* accounts[] = {"Счет", "СЧЕТ", "abc", "ABC", "ёж", "Ёлка", "", "№5"};
    for (int i = 0; i < 40; ++i) {
        RewRecord r;
        r.DDD = i % 3;  // a third outside the key
        r.N_DOK = numbers[i % std::size(numbers)];
        r.NAME = "Оплата по счету " + std::to_string(i);
        r.SUMMA = i == 7 ? -0.0 : i * 10.5;
        ASSERT_TRUE(rew.insert(&r));
        KszRecord z;
        z.MFO = i;
        z.KS = accounts[i % std::size(accounts)];
        ASSERT_TRUE(ksz.insert(&z));
    }
    const Seen rewBefore = seen(rew), kszBefore = seen(ksz);
    rew.close();
    ksz.close();
    makeVersion2(rewFile(), {"CREATE INDEX \"REW_KEY_4\" ON \"REW\" (\"DDD\", \"N_DOK\" COLLATE "
                             "PDX_NUMTEXT DESC) WHERE \"DDD\" <> 0"});
    makeVersion2(kszFile(), {"CREATE INDEX \"KSZ_KEY_1\" ON \"KSZ\" (\"KS\" COLLATE PDX_NOCASE) "
                             "WHERE \"KS\" <> ''"});
    for (const char* path : {"DATA/Rew.dat", "DATA/Ksz.dat"})
        EXPECT_NE(RawDb(path).text("PRAGMA integrity_check"), "ok") << path;  // as before

    // Read-only, a file is read as it is: nothing to convert, nothing to report but the notice.
    ASSERT_EQ(chmod(dir.data().c_str(), 0555), 0);
    {
        test::WithoutFileRights user;
        ASSERT_TRUE(user.ok());
        ASSERT_TRUE(rew.open());
        ASSERT_TRUE(ksz.open());
        EXPECT_TRUE(rew.readOnly());
        EXPECT_EQ(errors.titles(), (std::vector<std::string>(2, "Доступ запрещен")));
        EXPECT_TRUE(seen(rew) == rewBefore);
        EXPECT_TRUE(seen(ksz) == kszBefore);
        KszRecord key, out;
        key.KS = "ЁЛКА";
        ASSERT_EQ(ksz.fetch(0, &key, &out), true);
        EXPECT_EQ(out.KS.utf8(), "Ёлка");
        rew.close();
        ksz.close();
    }
    chmod(dir.data().c_str(), 0755);
    EXPECT_EQ(RawDb("DATA/Rew.dat").text("PRAGMA user_version"), "2");

    // Writable, it is converted on the way, silently, and nothing stored is lost.
    errors.clear();
    ASSERT_TRUE(rew.open());
    ASSERT_TRUE(ksz.open());
    EXPECT_TRUE(errors.reports().empty());
    EXPECT_TRUE(seen(rew) == rewBefore);
    EXPECT_TRUE(seen(ksz) == kszBefore);
    for (const char* path : {"DATA/Rew.dat", "DATA/Ksz.dat"}) {
        RawDb raw(path);
        EXPECT_EQ(raw.text("PRAGMA user_version"), "3") << path;
        EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok") << path;
        EXPECT_EQ(raw.text("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%COLLATE%'"), "0");
    }
    // The converted keys take new records in their places.
    RewRecord r;
    r.DDD = 1;
    r.N_DOK = "763";
    RowId id = 0;
    ASSERT_TRUE(rew.insert(&r, &id));
    const auto after = ids(readAll(rew, Order::byKey(0)));
    std::vector<RewRecord> keyed;
    for (const Row& row : readAll(rew, Order::byKey(0))) keyed.push_back(recordOf<RewRecord>(row));
    const auto at = std::find(after.begin(), after.end(), id) - after.begin();
    ASSERT_GT(at, 0);
    EXPECT_EQ(LONG{keyed[at - 1].DDD}, 1);  // a copy: the record's fields are not aligned
    EXPECT_TRUE(keyed[at - 1].N_DOK.equalsUtf8("2204"));
    EXPECT_TRUE(keyed[at + 1].N_DOK.equalsUtf8("762"));
    EXPECT_TRUE(errors.reports().empty());
}

// A file of the older schema that another program holds busy is used as it is; when another
// connection converts it meanwhile, the one using it goes on with the new schema.
TEST_F(RecordFileTest, AFileInUseWhenItCouldNotBeConvertedFollowsItsConversion) {
    auto add = [](RecordFile& f, const char* ks) {
        KszRecord z;
        z.KS = ks;
        return f.insert(&z);
    };
    {
        RecordFile f(kszFile());
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(add(f, "счет"));
        ASSERT_TRUE(add(f, "ABC"));
    }
    makeVersion2(kszFile(), {"CREATE INDEX \"KSZ_KEY_1\" ON \"KSZ\" (\"KS\" COLLATE PDX_NOCASE) "
                             "WHERE \"KS\" <> ''"});
    RecordFile used(kszFile());
    used.setLockWait(files::LockWait::Poll);
    {
        RawDb other("DATA/Ksz.dat");
        ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        ASSERT_TRUE(used.open());
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(RawDb("DATA/Ksz.dat").text("PRAGMA user_version"), "2");
    ASSERT_TRUE(add(used, "Ёлка"));
    {
        RecordFile converting(kszFile());
        ASSERT_TRUE(converting.open());
    }
    EXPECT_EQ(RawDb("DATA/Ksz.dat").text("PRAGMA user_version"), "3");
    ASSERT_TRUE(add(used, "abd"));
    std::vector<std::string> order;
    for (const Row& r : readAll(used, Order::byKey(0)))
        order.push_back(recordOf<KszRecord>(r).KS.utf8());
    EXPECT_EQ(order, (std::vector<std::string>{"ABC", "abd", "Ёлка", "счет"}));
    EXPECT_TRUE(errors.reports().empty());
    EXPECT_EQ(RawDb("DATA/Ksz.dat").text("PRAGMA integrity_check"), "ok");
}

// Opens a read-only Rew.dat; as root the check runs in a child that drops to "nobody", since
// file modes do not bind root.
TEST_F(RecordFileTest, AFileThatCannotBeWrittenOpensReadOnlyWithANotice) {
    {
        RecordFile f(rewFile());
        ASSERT_TRUE(f.open());
        RewRecord r;
        r.DDD = 5;
        ASSERT_TRUE(f.insert(&r));
    }
    ASSERT_EQ(chmod("DATA/Rew.dat", 0444), 0);
    auto check = [&]() -> int {
        RecordFile f(rewFile());
        if (!f.open()) return 10;
        if (!f.readOnly()) return 11;
        if (errors.reports().size() != 1) return 12;
        const auto r = errors.reports()[0];
        if (r.kind != ErrorKind::Notice || r.title != "Доступ запрещен" ||
            r.text !=
                "Невозможно производить запись в файл DATA/Rew.dat поэтому "
                "осуществляется только чтение.")
            return 13;
        if (f.count() != 1 || readAll(f, Order::byKey(0)).size() != 1) return 14;
        RewRecord r2;
        if (files::okOrReport(f.insert(&r2), f)) return 15;
        if (errors.reports().size() != 2 || errors.reports()[1].title != "Ошибка добавления записи")
            return 16;
        return 0;
    };
    if (geteuid() != 0) {
        EXPECT_EQ(check(), 0);
        return;
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.data().c_str(), 0755), 0);
    {
        // Its owner's next open sees readers who cannot write the folder and leaves the
        // write-ahead log, whose side files they could not create.
        RecordFile owner(rewFile());
        ASSERT_TRUE(owner.open());
    }
    EXPECT_EQ(RawDb("DATA/Rew.dat").text("PRAGMA journal_mode"), "delete");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(20);
        const int rc = check();
        for (const auto& r : errors.reports())
            std::fprintf(stderr, "%s: %s\n", r.title.c_str(), r.text.c_str());
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- sharing ------------------------------------------------------------------------------

TEST_P(AnyStore, TwoThreadsAndTwoProcessesAddingToOneFileLoseNothing) {
    constexpr int kEach = 100;
    auto add = [](int base) {
        RecordFile f(bl2File());
        if (!f.open()) return false;
        for (int i = 0; i < kEach; ++i) {
            Bl2Record b;
            b.BS2 = base + i;
            if (!f.insert(&b)) return false;
        }
        return true;
    };
    {
        RecordFile f(bl2File());
        ASSERT_TRUE(f.open());  // created once, before the race
    }
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) _exit(add(100000 * (p + 1)) ? 0 : 1);
        children.push_back(pid);
    }
    bool a = false, b = false;
    std::thread t1([&] { a = add(1000); });
    std::thread t2([&] { b = add(5000); });
    t1.join();
    t2.join();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RecordFile f(bl2File());
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.count(), 4 * kEach);
    const auto rows = readAll(f, Order::byKey(0));
    ASSERT_EQ(rows.size(), 4u * kEach);
    for (int base : {1000, 5000, 100000, 200000})
        for (int i = 0; i < kEach; i += 37) {
            Bl2Record key, out;
            key.BS2 = base + i;
            EXPECT_EQ(f.fetch(0, &key, &out), true) << key.BS2;
        }
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(RecordFileTest, AWriteLockHeldByAnotherConnectionIsWaitedOutWhileReadersGoOn) {
    RecordFile f(rewFile());
    ASSERT_TRUE(f.open());
    RewRecord r;
    r.DDD = 1;
    ASSERT_TRUE(f.insert(&r));
    RawDb other("DATA/Rew.dat");
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; DELETE FROM REW"), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("ROLLBACK");
    });
    const auto start = std::chrono::steady_clock::now();
    // A list pages on while another program is in the middle of a change, and sees it unchanged.
    EXPECT_EQ(readAll(f, Order::byKey(0)).size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_TRUE(f.insert(&r));
    const auto waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_EQ(f.count(), 2);
    EXPECT_TRUE(errors.reports().empty());
}

// The stamp a reader keeps a copy by: any commit by any connection moves it; reads and an
// undone change do not. A file keeping a write-ahead log cannot tell.
TEST_F(RecordFileTest, TheChangeStampMovesWithEveryCommitOfAnyConnection) {
    RecordFile f(bikFile());
    EXPECT_FALSE(f.changeStamp());
    ASSERT_TRUE(f.open());
    BikRecord b;
    b.MFO9 = 44525225;
    ASSERT_TRUE(f.insert(&b));
    const auto s0 = f.changeStamp();
    ASSERT_TRUE(s0);
    EXPECT_EQ(readAll(f, Order::byKey(BIK_KEY_1)).size(), 1u);
    EXPECT_EQ(f.changeStamp(), s0);

    RawDb other("DATA/Bik.dat");
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; DELETE FROM BIK; ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(f.changeStamp(), s0);
    ASSERT_EQ(other.exec("UPDATE BIK SET NAME = 'X'"), SQLITE_OK);
    const auto s1 = f.changeStamp();
    EXPECT_NE(s1, s0);
    RecordFile another(bikFile());
    ASSERT_TRUE(another.open());
    b.MFO9 = 44525226;
    ASSERT_TRUE(another.insert(&b));
    EXPECT_NE(f.changeStamp(), s1);
    EXPECT_EQ(f.changeStamp(), another.changeStamp());

    f.close();
    EXPECT_FALSE(f.changeStamp());
    RecordFile journal(rewFile());  // a write-ahead log in a folder every reader may write
    ASSERT_TRUE(journal.open());
    EXPECT_FALSE(journal.changeStamp());
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(RecordFileTest, ConnectionsCreatingTheSameMissingFileAtOnceAllOpenIt) {
    // Two processes and two threads, started together on a folder without the file, round after
    // round: each must open the file (created by whichever came first) and add its record.
    constexpr int kRounds = 15;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (const char* p : {"DATA/Bl2.dat", "DATA/Bl2.dat-wal", "DATA/Bl2.dat-shm"})
            std::filesystem::remove(p);
        const auto start = std::chrono::system_clock::now() + std::chrono::milliseconds(30);
        auto add = [start](int value) {
            std::this_thread::sleep_until(start);
            RecordFile f(bl2File());
            Bl2Record b;
            b.BS2 = value;
            return f.open() && f.insert(&b);
        };
        std::vector<pid_t> children;
        for (int p = 0; p < 2; ++p) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) _exit(add(100 + p) && errors.reports().empty() ? 0 : 1);
            children.push_back(pid);
        }
        bool a = false, b = false;
        std::thread t1([&] { a = add(1); });
        std::thread t2([&] { b = add(2); });
        t1.join();
        t2.join();
        EXPECT_TRUE(a && b);
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        RecordFile f(bl2File());
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.count(), 4);
        ASSERT_TRUE(errors.reports().empty()) << errors.reports()[0].text;
    }
}

// The bank directory of a folder its readers cannot write, reloaded by its owner again and
// again while a reader (a process without the right to write the folder or the file) looks banks
// up and lists them: every lookup finds its bank, and every list shows one version whole.
TEST_F(RecordFileTest, AReaderWithoutWriteRightsSeesEachReloadWholeOrNotAtAll) {
    constexpr LONG kBanks = 3000;
    auto version = [](char v) {
        std::vector<BikRecord> all(kBanks);
        for (LONG i = 0; i < kBanks; ++i) {
            all[i].MFO9 = 44525000 + i;
            all[i].NAME = std::string(1, v) + " " + std::to_string(44525000 + i);
        }
        return all;
    };
    const auto a = version('A'), b = version('B');
    {
        RecordFile f(bikFile());
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.replaceAll(a.data(), a.size()));
    }
    ASSERT_EQ(chmod("DATA/Bik.dat", 0444), 0);
    ASSERT_EQ(chmod(dir.data().c_str(), 0555), 0);
    {
        RecordFile owner(bikFile());  // root: still writes where the modes say no
        ASSERT_TRUE(owner.open());
        ASSERT_FALSE(owner.readOnly());
    }
    EXPECT_EQ(RawDb("DATA/Bik.dat").text("PRAGMA journal_mode"), "delete");

    // The reader opens while nobody else has the file open; then the reloads begin. Both go on
    // for two seconds and until the reader has seen at least three reloads, however slow the
    // machine: the count is shared between the two processes.
    int opened[2];
    ASSERT_EQ(pipe(opened), 0);
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto& reloads = *new (shared) std::atomic<int>(0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        test::WithoutFileRights reader;
        errors.clear();
        RecordFile f(bikFile());
        const bool ok = f.open().ok();
        if (write(opened[1], "x", 1) != 1 || !ok) _exit(10);
        if (!f.readOnly() || errors.titles() != std::vector<std::string>{"Доступ запрещен"})
            _exit(11);
        std::mt19937 rng(5);
        int lookups = 0, lists = 0;
        const auto giveUp = until + std::chrono::seconds(60);  // should the owner stop early
        while ((std::chrono::steady_clock::now() < until || lists < 3 || reloads.load() < 3) &&
               std::chrono::steady_clock::now() < giveUp) {
            BikRecord key, out;
            const LONG n = 44525000 + static_cast<LONG>(rng() % kBanks);
            key.MFO9 = n;
            if (!(f.fetch(0, &key, &out) == true)) _exit(12);
            const std::string name = out.NAME.utf8();
            if (out.MFO9 != n || name.substr(1) != " " + std::to_string(n)) _exit(13);
            ++lookups;
            if (lookups % 500 == 0) {  // windows open and close the file as they come and go
                f.close();
                if (!f.open() || !f.readOnly()) _exit(17);
            }
            if (lookups % 200 == 0) {
                const auto rows = readAll(f, Order::byKey(0));
                if (rows.size() != static_cast<std::size_t>(kBanks)) _exit(14);
                const char first = recordOf<BikRecord>(rows.front()).NAME.utf8()[0];
                for (const Row& row : rows)
                    if (recordOf<BikRecord>(row).NAME.utf8()[0] != first) _exit(15);
                ++lists;
            }
        }
        _exit(errors.titles() == std::vector<std::string>(1 + lookups / 500, "Доступ запрещен")
                  ? 0
                  : 16);
    }
    char x;
    ASSERT_EQ(read(opened[0], &x, 1), 1);
    close(opened[0]);
    close(opened[1]);
    bool reloaded = true;
    while (reloaded && (std::chrono::steady_clock::now() < until || reloads.load() < 3)) {
        RecordFile f(bikFile());  // each reload a program of its own, as the loader is
        reloaded = f.open() && f.replaceAll((reloads.load() % 2 ? a : b).data(), kBanks);
        ++reloads;
    }
    if (!reloaded) reloads = 3;  // lets the reader finish; the failure is reported below
    int status = 0;
    waitpid(pid, &status, 0);
    chmod(dir.data().c_str(), 0755);
    EXPECT_TRUE(reloaded);
    munmap(shared, sizeof(std::atomic<int>));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(errors.reports().empty());
}

// A file its user may write, in a folder he may not: SQLite could keep neither journal nor log
// beside it, so it is opened read-only with the notice, and nothing ends the program.
TEST_F(RecordFileTest, AWritableFileInAFolderThatCannotBeWrittenOpensReadOnly) {
    {
        RecordFile f(kbpFile());
        ASSERT_TRUE(f.open());
        KbpRecord k;
        k.NOMER = 1;
        ASSERT_TRUE(f.insert(&k));
    }
    ASSERT_EQ(chmod(dir.data().c_str(), 0555), 0);
    {
        RecordFile owner(kbpFile());
        ASSERT_TRUE(owner.open());
    }
    {
        test::WithoutFileRights user;
        ASSERT_TRUE(user.ok());
        RecordFile f(kbpFile());
        ASSERT_TRUE(f.open());
        EXPECT_TRUE(f.readOnly());
        EXPECT_EQ(errors.titles(), (std::vector<std::string>{"Доступ запрещен"}));
        EXPECT_EQ(errors.reports()[0].kind, ErrorKind::Notice);
        EXPECT_EQ(f.count(), 1);
        KbpRecord k;
        k.NOMER = 2;
        EXPECT_FALSE(files::okOrReport(f.insert(&k), f));
        EXPECT_EQ(errors.ends(), 0);
    }
    chmod(dir.data().c_str(), 0755);
}

}  // namespace
}  // namespace pordex

namespace pordex {
namespace {

// A folder whose other users may read but not write it: its files keep a rollback journal, and
// a writer's exclusive lock keeps every reader out until it ends.
class LockedReading : public RecordFileTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(dir.data().c_str(), 0755), 0);
        RecordFile f(bikFile());
        ASSERT_TRUE(f.open());
        for (LONG i = 1; i <= 40; ++i) {
            BikRecord b;
            b.MFO9 = 44525000 + i;
            b.NAME = "Банк " + std::to_string(i);
            ASSERT_TRUE(f.insert(&b));
        }
        f.close();
        ASSERT_EQ(chmod("DATA/Bik.dat", 0644), 0);
        ASSERT_TRUE(f.open());  // the owner's open leaves the write-ahead log
        f.close();
        ASSERT_EQ(RawDb("DATA/Bik.dat").text("PRAGMA journal_mode"), "delete");
    }
    void TearDown() override { chmod(dir.data().c_str(), 0755); }
};

// Polling, a read that meets a lock returns at once, shows nothing and says it waits; once the
// lock is gone the same read goes through.
TEST_F(LockedReading, AReadMeetingALockIsHeldBackWhenPolling) {
    RecordFile f(bikFile());
    f.setLockWait(files::LockWait::Poll);
    ASSERT_TRUE(f.open());
    RawDb other("DATA/Bik.dat");
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    BikRecord key, out;
    key.MFO9 = 44525007;
    EXPECT_FALSE(files::okOrReport(f.fetch(0, &key, &out), f));
    EXPECT_TRUE(f.waiting());
    EXPECT_EQ(f.lastError(), files::ErrorCode::Locked);
    std::vector<Row> rows;
    EXPECT_FALSE(files::okOrReport(
        f.read(Order::byKey(0), Position::first(), Direction::Forward, 10, rows), f));
    EXPECT_TRUE(f.waiting());
    EXPECT_FALSE(f.count().ok());
    EXPECT_TRUE(f.waiting());
    // A generous bound: a held-back read does not wait at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_TRUE(errors.reports().empty());

    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(f.fetch(0, &key, &out), true);
    EXPECT_FALSE(f.waiting());
    EXPECT_EQ(out.NAME.utf8(), "Банк 7");
    EXPECT_EQ(f.count(), 40);
}

// A lock that outlasts the open rules' waits never ends the program: the polled open is held
// back for as long as its caller tries (the notice that it reads only comes once), and the file
// it then opens read-only writes again as soon as the lock is gone.
TEST_F(LockedReading, ALockNeverEndsTheProgramNorLeavesTheFileReadOnly) {
    RawDb other("DATA/Bik.dat");
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    RecordFile f(bikFile());
    f.setLockWait(files::LockWait::Poll);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::seconds(RecordFile::kLockRecoverySeconds) +
                       std::chrono::milliseconds(800);
    int attempts = 0;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_FALSE(f.open());
        ASSERT_TRUE(f.waiting());
        ++attempts;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(attempts, 100);
    EXPECT_EQ(errors.ends(), 0);
    EXPECT_EQ(errors.titles(), (std::vector<std::string>{"Доступ запрещен"}));

    ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.readOnly());
    BikRecord b;
    b.MFO9 = 44525999;
    EXPECT_TRUE(f.insert(&b));
    EXPECT_FALSE(f.readOnly());
    EXPECT_EQ(f.count(), 41);
    EXPECT_EQ(errors.ends(), 0);
    EXPECT_EQ(errors.titles(), (std::vector<std::string>{"Доступ запрещен"}));
}

// Runs `check` in a child that drops to "nobody" (file modes do not bind root); its exit code.
template <class Check>
int asNobody(test::ErrorRecorder& errors, Check check) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(20);
        errors.clear();
        const int rc = check();
        for (const auto& r : errors.reports())
            std::fprintf(stderr, "%s: %s\n", r.title.c_str(), r.text.c_str());
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// What a reader without write rights meets where only the owner can make the file readable: a
// change its killed owner left unfinished, a write-ahead log without its side files. A notice
// says the file awaits its owner, once; nothing ends the program; the owner's next open puts
// the file right and the reader then sees every order of the last commit.
TEST_F(LockedReading, AReaderWithoutRightsIsToldTheFileAwaitsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    auto reader = [this] {
        RecordFile f(bikFile());
        for (int i = 0; i < 3; ++i)  // every window's use tries again, the notice comes once
            if (files::okOrReport(f.open(), f)) return 10;
        if (errors.ends() != 0) return 11;
        if (errors.titles() != std::vector<std::string>{"Файл ожидает владельца"}) return 12;
        if (errors.reports()[0].kind != ErrorKind::Notice) return 13;
        return 0;
    };
    auto readsAll = [] {
        RecordFile f(bikFile());
        return f.open() && f.count() == 40 ? 0 : 30;
    };

    // The owner killed in the middle of a change: its journal is hot, only a writer rolls it back.
    const pid_t owner = fork();
    if (owner == 0) {
        sqlite3* db = nullptr;
        sqlite3_open("DATA/Bik.dat", &db);
        // Enough changes that they spill from the cache into the file before the commit.
        sqlite3_exec(db,
                     "PRAGMA cache_size = 1; BEGIN; DELETE FROM BIK; CREATE TABLE spill(a); "
                     "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                     "WHERE i < 20000) INSERT INTO spill SELECT randomblob(100) FROM c;",
                     nullptr, nullptr, nullptr);
        _exit(0);  // killed before the commit
    }
    int status = 0;
    waitpid(owner, &status, 0);
    ASSERT_TRUE(std::filesystem::exists("DATA/Bik.dat-journal"));
    ASSERT_GT(std::filesystem::file_size("DATA/Bik.dat-journal"), 0u);
    ASSERT_EQ(chmod("DATA/Bik.dat-journal", 0644), 0);
    EXPECT_EQ(asNobody(errors, reader), 0);
    {
        RecordFile f(bikFile());  // the owner: the unfinished change is undone
        ASSERT_TRUE(f.open());
        EXPECT_EQ(f.count(), 40);
    }
    EXPECT_EQ(asNobody(errors, readsAll), 0);

    // A write-ahead log set up while readers could write the folder (by a program that kept one
    // for the directory's files too), then the rights taken away.
    ASSERT_EQ(chmod(dir.data().c_str(), 0777), 0);
    ASSERT_EQ(RawDb("DATA/Bik.dat").text("PRAGMA journal_mode = wal"), "wal");
    ASSERT_EQ(chmod(dir.data().c_str(), 0755), 0);
    EXPECT_EQ(asNobody(errors, reader), 0);
    {
        RecordFile f(bikFile());
        ASSERT_TRUE(f.open());
    }
    EXPECT_EQ(asNobody(errors, readsAll), 0);
    EXPECT_TRUE(errors.reports().empty());
}

}  // namespace
}  // namespace pordex
