// The server's own side of the record files: what the folder's store has no counterpart for
// (a server away, a record another station holds, several stations at once).

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/file_layouts.h"
#include "data/file_list.h"
#include "files/error_recorder.h"
#include "files/rebuilt_key.h"
#include "platform/files/record_file.h"
#include "platform/files/record_group.h"
#include "platform/files/text_filter.h"
#include "platform/runtime/codec.h"
#include "support/pg_cluster.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using files::Direction;
using files::ErrorKind;
using files::LockWait;
using files::Order;
using files::Position;
using files::RecordFile;
using files::Row;
using files::RowId;
using files::Status;

// A connection of another program to the test's database.
struct Raw {
    PGconn* c;
    explicit Raw(const std::string& server) : c(PQconnectdb(server.c_str())) {
        EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    }
    ~Raw() { PQfinish(c); }
    bool exec(const std::string& sql) {
        PGresult* r = PQexec(c, sql.c_str());
        const bool ok =
            PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok) ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
        PQclear(r);
        return ok;
    }
    // The first column of every row, one row a line.
    std::string text(const std::string& sql) {
        PGresult* r = PQexec(c, sql.c_str());
        std::string v;
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            v += std::string(PQgetvalue(r, i, 0)) + "\n";
        PQclear(r);
        return v;
    }
};

class ServerFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(store.ready()) << store.why(); }

    test::TempWorkdir dir;
    test::ErrorRecorder errors;
    test::StoreFor store{test::StoreKind::Server};
};

// The program does not start half-connected: a server that is away, or that refuses the login,
// ends it with the message of a file that cannot be opened, naming the server and the reason.
TEST_F(ServerFile, AServerAwayOrRefusingTheLoginEndsTheProgramNamingIt) {
    const std::string server = store.server();
    const std::string port =
        server.substr(server.rfind(':') + 1, server.rfind('/') - server.rfind(':') - 1);
    // A port nobody listens on: the one the cluster's was chosen beside.
    const int closed = std::stoi(port) + 1;
    struct Case {
        std::string server, where, reason;
    };
    const Case cases[] = {
        {"postgresql://pordex@127.0.0.1:" + std::to_string(closed) + "/office",
         "127.0.0.1:" + std::to_string(closed) + "/office", ""},
        {"postgresql://nobody@127.0.0.1:" + port + "/postgres", "127.0.0.1:" + port + "/postgres",
         "nobody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        errors.clear();
        RecordFile f(rewFile(), files::Store{c.server});
        EXPECT_FALSE(f.open());
        EXPECT_FALSE(f.isOpen());
        ASSERT_EQ(errors.reports().size(), 1u);
        const auto r = errors.reports()[0];
        EXPECT_EQ(r.kind, ErrorKind::Fatal);
        EXPECT_EQ(r.title, "Ошибка доступа к файлу");
        EXPECT_EQ(r.text.rfind("Файл DATA/Rew.dat не может быть открыт.  Ошибка: нет соединения с "
                               "сервером " +
                                   c.where + ": ",
                               0),
                  0u)
            << r.text;
        EXPECT_NE(r.text.find(c.reason), std::string::npos) << r.text;
        EXPECT_EQ(errors.ends(), 1);
    }
}

// A table whose indexes or triggers are not the declared ones is rebuilt with the notice.
TEST_F(ServerFile, DroppedOrChangedIndexesAreRebuiltWithANotice) {
    const std::vector<std::string> damage = {
        "DROP INDEX \"KBP_KEY_1\"",
        "DROP INDEX \"KBP_KEY_1\"; CREATE INDEX \"KBP_KEY_1\" ON \"KBP\" (\"NOMER\")",
        "CREATE INDEX extra ON \"KBP\" (\"N_PLA\")",
        "DROP TRIGGER \"_pordex_added\" ON \"KBP\"; INSERT INTO \"KBP\" SELECT * FROM \"KBP\" "
        "LIMIT 0",
    };
    for (const std::string& sqlDamage : damage) {
        SCOPED_TRACE(sqlDamage);
        test::holdPayerOne(kbpFile());
        ASSERT_TRUE(Raw(store.server()).exec(sqlDamage));
        RecordFile f(kbpFile());
        test::expectPayersKeyRebuilt(f, errors);
    }
}

// A record another station holds in its transaction: a change waits for it while reads go on;
// polling, the change is held back without a word and goes through once it is let go.
TEST_F(ServerFile, ARecordAnotherStationHoldsIsWaitedForOrPolled) {
    RecordFile f(rewFile());
    ASSERT_TRUE(f.open());
    RewRecord r;
    r.DDD = 1;
    RowId id = 0;
    ASSERT_TRUE(f.insert(&r, &id));
    Raw other(store.server());
    ASSERT_TRUE(other.exec("BEGIN; SELECT 1 FROM \"REW\" WHERE \"_rec\" = " + std::to_string(id) +
                           " FOR UPDATE"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other.exec("ROLLBACK");
    });
    const auto start = std::chrono::steady_clock::now();
    std::vector<Row> rows;
    ASSERT_TRUE(f.read(Order::byKey(0), Position::first(), Direction::Forward, 10, rows));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
    r.SUMMA = 5;
    EXPECT_TRUE(f.update(id, &r));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
    release.join();

    f.setLockWait(LockWait::Poll);
    ASSERT_TRUE(other.exec("BEGIN; SELECT 1 FROM \"REW\" WHERE \"_rec\" = " + std::to_string(id) +
                           " FOR UPDATE"));
    r.SUMMA = 6;
    EXPECT_FALSE(f.update(id, &r));
    EXPECT_TRUE(f.waiting());
    EXPECT_EQ(f.lastError(), files::ErrorCode::Locked);
    EXPECT_FALSE(f.remove(id));
    EXPECT_TRUE(f.waiting());
    ASSERT_TRUE(other.exec("ROLLBACK"));
    EXPECT_TRUE(f.update(id, &r));
    EXPECT_FALSE(f.waiting());
    RewRecord stored;
    ASSERT_EQ(f.get(id, &stored), true);
    EXPECT_EQ(double{stored.SUMMA}, 6.0);
    EXPECT_TRUE(errors.reports().empty());
}

// Two programs adding the same numbers at once: each number is kept once, the other station is
// told of the duplicate, and nothing else is lost.
TEST_F(ServerFile, TwoProcessesAddingTheSameNumbersKeepEachOnce) {
    constexpr int kNumbers = 80;
    {
        RecordFile f(kbpFile());
        ASSERT_TRUE(f.open());
    }
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            test::ErrorRecorder own;
            RecordFile f(kbpFile());
            if (!f.open()) _exit(255);
            int added = 0;
            for (int n = 1; n <= kNumbers; ++n) {
                KbpRecord k;
                k.NOMER = static_cast<SHORT>(n);
                k.N_PLA = "Плательщик " + std::to_string(n);
                if (f.insert(&k))
                    ++added;
                else if (f.lastError() != files::ErrorCode::Duplicate)
                    _exit(254);
            }
            for (const auto& r : own.reports())
                if (r.text != "Добавление этой записи создает дублирование для ключа: Kbp:KEY_1")
                    _exit(253);
            _exit(added);
        }
        children.push_back(pid);
    }
    int added = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_LE(WEXITSTATUS(status), kNumbers);
        added += WEXITSTATUS(status);
    }
    EXPECT_EQ(added, kNumbers);
    RecordFile f(kbpFile());
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.count(), kNumbers);
    for (int n = 1; n <= kNumbers; ++n) {
        KbpRecord key, out;
        key.NOMER = static_cast<SHORT>(n);
        EXPECT_EQ(f.fetch(0, &key, &out), true) << n;
    }
}

// A journal refreshes when the stamp moves: any station's commit moves it; a read or an undone
// change does not.
TEST_F(ServerFile, TheChangeStampMovesWithEveryCommitOfAnyStation) {
    RecordFile f(rewFile()), another(rewFile());
    EXPECT_FALSE(f.changeStamp());
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(another.open());
    const auto s0 = f.changeStamp();
    ASSERT_TRUE(s0);
    RewRecord r;
    r.DDD = 3;
    ASSERT_TRUE(another.insert(&r));
    const auto s1 = f.changeStamp();
    EXPECT_NE(s1, s0);
    std::vector<Row> rows;
    ASSERT_TRUE(f.read(Order::byKey(0), Position::first(), Direction::Forward, 10, rows));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(f.changeStamp(), s1);
    Raw other(store.server());
    ASSERT_TRUE(other.exec("BEGIN; DELETE FROM \"REW\"; ROLLBACK"));
    EXPECT_EQ(f.changeStamp(), s1);
    ASSERT_TRUE(other.exec("UPDATE \"REW\" SET \"SUMMA\" = 1"));
    EXPECT_NE(f.changeStamp(), s1);
    EXPECT_EQ(f.changeStamp(), another.changeStamp());
    f.close();
    EXPECT_FALSE(f.changeStamp());
    EXPECT_TRUE(errors.reports().empty());
}

// The directory's tables are replaced in one transaction of the server: a load given up in its
// last table leaves every table as it was.
TEST_F(ServerFile, TheDirectoryLoadReplacesItsTablesTogether) {
    auto source = [](std::vector<std::byte> bytes, std::size_t size, bool stop) {
        auto at = std::make_shared<std::size_t>(0);
        return [bytes, size, stop, at](std::byte* buf, std::size_t max) -> std::size_t {
            const std::size_t left = (bytes.size() - *at) / size;
            if (left == 0) return stop ? files::kStopLoad : 0;
            const std::size_t n = std::min(left, max);
            std::memcpy(buf, bytes.data() + *at, n * size);
            *at += n * size;
            return n;
        };
    };
    // `n` records laid end to end, each numbered from `first` by `number`.
    auto records = []<class R>(R, int first, int n, auto number) {
        std::vector<std::byte> out;
        for (int i = 0; i < n; ++i) {
            R rec;
            number(rec, first + i);
            const auto* p = reinterpret_cast<const std::byte*>(&rec);
            out.insert(out.end(), p, p + sizeof rec);
        }
        return out;
    };
    auto bikBytes = [&](int first, int n) {
        return records(BikRecord{}, first, n, [](BikRecord& b, int v) {
            b.MFO9 = v;
            b.NAME = "Банк " + std::to_string(v);
        });
    };
    auto bl2Bytes = [&](int first, int n) {
        return records(Bl2Record{}, first, n, [](Bl2Record& b, int v) { b.BS2 = v; });
    };
    std::vector<files::GroupPart> parts = {
        {&bikFile(), source(bikBytes(44525000, 300), sizeof(BikRecord), false)},
        {&bl2File(), source(bl2Bytes(30101, 20), sizeof(Bl2Record), false)},
    };
    ASSERT_TRUE(files::replaceTogether(parts, files::globalErrors()).ok);
    parts = {
        {&bikFile(), source(bikBytes(1000, 50), sizeof(BikRecord), false)},
        {&bl2File(), source(bl2Bytes(1, 5), sizeof(Bl2Record), true)},
    };
    const files::GroupResult given = files::replaceTogether(parts, files::globalErrors());
    EXPECT_FALSE(given.ok);
    EXPECT_EQ(given.part, 1u);
    RecordFile bik(bikFile()), bl2(bl2File());
    ASSERT_TRUE(bik.open());
    ASSERT_TRUE(bl2.open());
    EXPECT_EQ(bik.count(), 300);
    EXPECT_EQ(bl2.count(), 20);
    BikRecord key, out;
    key.MFO9 = 44525225;
    EXPECT_EQ(bik.fetch(BIK_KEY_1, &key, &out), true);
    EXPECT_TRUE(errors.reports().empty());
}

// The searched fields have their trigram index on the server, and a search goes through it.
TEST_F(ServerFile, SearchedFieldsHaveATrigramIndexThatSearchesUse) {
    RecordFile f(rewFile());
    ASSERT_TRUE(f.open());
    std::vector<RewRecord> recs(3000);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        recs[i].DDD = static_cast<LONG>(1 + i % 40);
        recs[i].N_POL = "Получатель номер " + std::to_string(i);
    }
    recs[1234].N_POL = "ООО «Единственный»";
    ASSERT_TRUE(f.insertAll(recs.data(), recs.size()));
    Raw raw(store.server());
    EXPECT_NE(raw.text("SELECT indexdef FROM pg_indexes WHERE indexname = 'REW_search'")
                  .find("gin_trgm_ops"),
              std::string::npos);
    // Whether the planner may use it; on a table this small it may rightly prefer a pass.
    raw.exec("SET enable_seqscan = off");
    EXPECT_NE(raw.text("EXPLAIN SELECT \"_rec\" FROM \"REW\" WHERE \"_find_N_POL\" LIKE "
                       "'%ЕДИНСТВЕН%'")
                  .find("REW_search"),
              std::string::npos);
    std::size_t field = 0;
    while (rewFile().fields[field].name != "N_POL") ++field;
    const files::TextFilter filter(rewFile(), {{field, utf8ToCp1251("единствен")}});
    std::vector<Row> rows;
    ASSERT_TRUE(f.read(Order::byKey(0), Position::first(), Direction::Forward, 10, rows, filter));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(errors.reports().empty());
}

}  // namespace
}  // namespace pordex
