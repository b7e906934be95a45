// The journal file's search index: reads through it give exactly what testing every record
// gives, it follows every change in the change's own transaction, and a file without it gets it.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/file_layouts.h"
#include "files/error_recorder.h"
#include "platform/files/record_file.h"
#include "platform/files/record_sql.h"
#include "platform/files/text_filter.h"
#include "platform/runtime/codec.h"
#include "support/pg_cluster.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using files::Direction;
using files::Order;
using files::Position;
using files::RecordFile;
using files::Row;
using files::RowId;
using files::TextCondition;
using files::TextFilter;

std::size_t rewField(std::string_view name) {
    const auto& fields = rewFile().fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return i;
    return fields.size();
}

// A plain connection, as the sqlite3 shell would hold it: none of the program's functions.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const char* path = "DATA/Rew.dat") {
        EXPECT_EQ(sqlite3_open(path, &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
    }
    ~Raw() { sqlite3_close(db); }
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
    // The index holds exactly the records' texts, and the file as a whole checks.
    void expectInStep() {
        EXPECT_EQ(exec("INSERT INTO _search (_search, rank) VALUES ('integrity-check', 1)"),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    }
};

// Letters of both cases and alphabets, with the characters a search must take literally.
const char* const kPieces[] = {"а", "А", "б", "Б", "ё", "Ё", "ў", "Ў", "я",  "Я", "a", "A",
                               "b", "B", "z", "Z", " ", "%", "_", "'", "\"", "«", "»", "1"};

// UTF-8, as record fields take text.
std::string randomText(std::mt19937& rng, std::size_t maxPieces) {
    std::string s;
    const std::size_t n = rng() % (maxPieces + 1);
    for (std::size_t i = 0; i < n; ++i) s += kPieces[rng() % std::size(kPieces)];
    return s;
}

// A fragment of 1 to 6 characters: mostly a piece of a stored text in other case, else random.
std::string randomFragment(std::mt19937& rng, const std::vector<RewRecord>& recs,
                           std::size_t field) {
    const std::size_t len = 1 + rng() % 6;
    if (rng() % 4 != 0) {
        const RewRecord& r = recs[rng() % recs.size()];
        const auto& f = rewFile().fields[field];
        std::string text(reinterpret_cast<const char*>(&r) + f.offset, f.width);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.size() >= len) {
            std::string frag = text.substr(rng() % (text.size() - len + 1), len);
            for (char& c : frag)
                if (rng() % 2) c = static_cast<char>(cp1251Lower(static_cast<unsigned char>(c)));
            return frag;
        }
    }
    std::string frag;
    while (frag.size() < len) frag += utf8ToCp1251(kPieces[rng() % std::size(kPieces)]);
    return frag.substr(0, len);
}

// The cases run over both stores: the server's index must find exactly what the folder's does.
class SearchIndex : public ::testing::TestWithParam<test::StoreKind> {
  protected:
    void SetUp() override { ASSERT_TRUE(store.ready()) << store.why(); }

    void fill(std::size_t n, unsigned seed) {
        ASSERT_TRUE(file.open());
        std::mt19937 rng(seed);
        recs.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            RewRecord& r = recs[i];
            r.DDD = static_cast<LONG>(rng() % 50);  // zeros (outside the key) among them
            r.N_DOK = std::to_string(rng() % 30);
            r.N_PLA = randomText(rng, 12);
            r.BANK_PLA = randomText(rng, 8);
            r.N_POL = randomText(rng, 12);
            r.NAME = randomText(rng, 30);
        }
        ASSERT_TRUE(file.insertAll(recs.data(), recs.size()));
    }

    // The read through the store (and its index) against the same read testing every record.
    void expectSame(const TextFilter& filter, const Position& from, Direction d, std::size_t n,
                    Order order = Order::byKey(0)) {
        std::vector<Row> indexed, scanned;
        ASSERT_TRUE(file.read(order, from, d, n, indexed, filter));
        ASSERT_TRUE(file.read(order, from, d, n, scanned,
                              [&filter](const std::byte* r) { return filter(r); }));
        ASSERT_EQ(indexed.size(), scanned.size());
        for (std::size_t i = 0; i < indexed.size(); ++i) {
            ASSERT_EQ(indexed[i].id, scanned[i].id) << i;
            ASSERT_EQ(indexed[i].bytes, scanned[i].bytes) << i;
        }
    }

    test::TempWorkdir dir;
    test::ErrorRecorder errors;
    test::StoreFor store{GetParam()};
    RecordFile file{rewFile()};
    std::vector<RewRecord> recs;
};

INSTANTIATE_TEST_SUITE_P(Stores, SearchIndex,
                         ::testing::Values(test::StoreKind::Folder, test::StoreKind::Server),
                         [](const auto& info) { return test::storeName(info.param); });

// The folder's index itself: its table, its triggers, a writer killed over it.
class LocalSearchIndex : public SearchIndex {};

INSTANTIATE_TEST_SUITE_P(Folder, LocalSearchIndex, ::testing::Values(test::StoreKind::Folder),
                         [](const auto& info) { return test::storeName(info.param); });

TEST_P(SearchIndex, RandomFragmentsFindWhatTestingEveryRecordFinds) {
    fill(6000, 5);
    const std::size_t fields[] = {rewField("N_PLA"), rewField("BANK_PLA"), rewField("N_POL"),
                                  rewField("NAME")};
    std::vector<Row> keyed;
    ASSERT_TRUE(file.read(Order::byKey(0), Position::first(), Direction::Forward, 1u << 30, keyed));
    std::mt19937 rng(17);
    for (int round = 0; round < 300; ++round) {
        std::vector<TextCondition> conds;
        const int k = 1 + static_cast<int>(rng() % 3 == 0);
        for (int c = 0; c < k; ++c) {
            const std::size_t field = fields[rng() % std::size(fields)];
            conds.push_back({field, randomFragment(rng, recs, field)});
        }
        const TextFilter filter(rewFile(), conds);
        const Row& at = keyed[rng() % keyed.size()];
        const Position places[] = {Position::first(), Position::last(),
                                   Position::after(at.id, at.bytes),
                                   Position::before(at.id, at.bytes), Position::atKey(at.bytes)};
        const Position& from = places[rng() % std::size(places)];
        const Direction d = rng() % 2 ? Direction::Forward : Direction::Backward;
        const std::size_t n = std::size_t{1} << (rng() % 12);
        SCOPED_TRACE(testing::Message() << "round " << round << " fragment «"
                                        << cp1251ToUtf8(conds[0].fragment) << "» n " << n);
        expectSame(filter, from, d, n, rng() % 8 ? Order::byKey(0) : Order::file());
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(errors.reports().empty());
}

// A fragment long enough for the index that names a handful of records among many, and one
// that names none: both read as a scan reads them, from every place.
TEST_P(SearchIndex, RareAndMissingFragmentsFromEveryPlace) {
    fill(3000, 9);
    RewRecord one;
    one.DDD = 20;
    one.N_POL = "ООО «Единственный получатель»";
    RowId oneId = 0;
    ASSERT_TRUE(file.insert(&one, &oneId));
    std::vector<Row> keyed;
    ASSERT_TRUE(file.read(Order::byKey(0), Position::first(), Direction::Forward, 1u << 30, keyed));
    for (const char* fragment : {"единственный", "ный пол", "нет такого", "ООО «", "ёЁё"}) {
        const TextFilter filter(rewFile(), {{rewField("N_POL"), utf8ToCp1251(fragment)}});
        for (std::size_t i : {std::size_t{0}, keyed.size() / 2, keyed.size() - 1}) {
            for (Direction d : {Direction::Forward, Direction::Backward}) {
                SCOPED_TRACE(testing::Message() << fragment << " at " << i);
                expectSame(filter, Position::before(keyed[i].id, keyed[i].bytes), d, 40);
                expectSame(filter, Position::after(keyed[i].id, keyed[i].bytes), d, 40);
                expectSame(filter, d == Direction::Forward ? Position::first() : Position::last(),
                           d, 40);
            }
        }
    }
    std::vector<Row> rows;
    ASSERT_TRUE(file.read(Order::byKey(0), Position::first(), Direction::Forward, 40, rows,
                          TextFilter(rewFile(), {{rewField("N_POL"), utf8ToCp1251("ЕДИНСТВ")}})));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, oneId);
}

TEST_P(LocalSearchIndex, EveryKindOfChangeKeepsTheIndexInStep) {
    fill(500, 3);
    RewRecord r = recs[0];
    RowId id = 0;
    ASSERT_TRUE(file.insert(&r, &id));
    r.N_POL = "Новый получатель";
    ASSERT_TRUE(file.update(id, &r));
    r.SUMMA = 5;  // the texts as they were
    ASSERT_TRUE(file.update(id, &r));
    const TextFilter found(rewFile(), {{rewField("N_POL"), utf8ToCp1251("НОВЫЙ ПОЛ")}});
    std::vector<Row> rows;
    ASSERT_TRUE(file.read(Order::byKey(0), Position::first(), Direction::Forward, 10, rows, found));
    EXPECT_EQ(rows.size(), 1u);
    ASSERT_TRUE(file.remove(id));
    rows.clear();
    ASSERT_TRUE(file.read(Order::byKey(0), Position::first(), Direction::Forward, 10, rows, found));
    EXPECT_TRUE(rows.empty());
    Raw().expectInStep();
    ASSERT_TRUE(file.replaceAll(recs.data() + 100, 50));
    Raw().expectInStep();
    EXPECT_TRUE(errors.reports().empty());
}

// A process killed while it changes the file, at any moment, leaves the index and the records
// agreeing.
TEST_P(LocalSearchIndex, AKilledWriterNeverLeavesTheIndexOutOfStep) {
    fill(200, 4);
    file.close();
    for (int round = 0; round < 3; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            test::ErrorRecorder quiet;
            RecordFile f(rewFile());
            if (!f.open()) _exit(1);
            std::mt19937 rng(static_cast<unsigned>(round));
            std::vector<RewRecord> batch(50);
            for (;;) {
                for (RewRecord& b : batch) b.N_PLA = randomText(rng, 12);
                RowId last = 0;
                // Busy work beside the reader: a change refused does as well as one made.
                (void)f.insertAll(batch.data(), batch.size(), nullptr, &last);
                RewRecord u = batch[0];
                u.NAME = randomText(rng, 30);
                (void)f.update(last, &u);
                (void)f.remove(last - 1);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 100 * round));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        Raw().expectInStep();
    }
}

// A file written without the index (by an earlier version) gets it when it is opened, with the
// notice that its key is being rebuilt; one that can only be read is searched without it.
TEST_P(LocalSearchIndex, AFileWithoutTheIndexGetsItWhenOpened) {
    fill(300, 6);
    file.close();
    {
        Raw raw;
        for (const char* s : {"DROP TRIGGER _search_insert", "DROP TRIGGER _search_delete",
                              "DROP TRIGGER _search_update", "DROP TABLE _search"})
            ASSERT_EQ(raw.exec(s), SQLITE_OK) << s;
    }
    ASSERT_TRUE(file.open());
    ASSERT_EQ(errors.titles(), std::vector<std::string>{"Неверный ключ"});
    Raw().expectInStep();
    std::mt19937 rng(1);
    const TextFilter filter(rewFile(),
                            {{rewField("NAME"), randomFragment(rng, recs, rewField("NAME"))}});
    expectSame(filter, Position::first(), Direction::Forward, 1000);
    file.close();
    errors.clear();
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(errors.reports().empty());
}

}  // namespace
}  // namespace pordex
