// Every data file, as the program writes it, is an SQLite database any reader can check and
// read: a connection with none of the program's own functions or collations passes its
// integrity check and sees each key's records in the program's order.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/file_layouts.h"
#include "files/error_recorder.h"
#include "platform/files/record_file.h"
#include "platform/runtime/codec.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using files::FieldType;
using files::FileDesc;

// Texts of mixed case and script, blank and number edge cases, for every text field in turn.
const char* const kTexts[] = {"Счёт 762", "СЧЁТ 2204", "abc", "ABD", "ёлка", "Ёлка",
                              "15??",     "",          " 7",  "№5",  "яма",  "Zebra"};

// Record `r` of a layout: texts from kTexts (cut to the field), numbers that keep unique keys
// apart and put some records outside OPT keys.
std::vector<std::byte> sampleRecord(const FileDesc& d, int r) {
    std::vector<std::byte> rec(d.recordSize);
    for (std::size_t fi = 0; fi < d.fields.size(); ++fi) {
        const auto& f = d.fields[fi];
        bool unique = false;
        for (const auto& k : d.keys) unique |= k.unique && files::keyField(d, k) == fi;
        std::byte* p = rec.data() + f.offset;
        if (f.type == FieldType::String) {
            std::string t = utf8ToCp1251(kTexts[(static_cast<std::size_t>(r) + fi) % 12]);
            if (unique) t = std::to_string(r) + t;
            t.resize(f.width, ' ');
            std::memcpy(p, t.data(), f.width);
        } else if (f.type == FieldType::Real) {
            const double v = r * 1.5;
            std::memcpy(p, &v, 8);
        } else {
            const std::uint32_t v = unique ? static_cast<std::uint32_t>(r + 1) : r % 3;
            std::memcpy(p, &v, f.width);  // little-endian host, as the layouts are
        }
    }
    return rec;
}

struct PlainDb {
    sqlite3* db = nullptr;
    explicit PlainDb(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    ~PlainDb() { sqlite3_close(db); }
    // Every row of a query, its columns as texts; a failure as the single row "error: ...".
    std::vector<std::vector<std::string>> rows(const std::string& q) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            rc = SQLITE_OK;
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = sqlite3_column_text(st, c);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            out.push_back(row);
        }
        if (rc != SQLITE_DONE) out = {{"error: " + std::string(sqlite3_errmsg(db))}};
        sqlite3_finalize(st);
        return out;
    }
};

TEST(PlainReader, EveryDataFileIsCheckedAndReadInKeyOrderWithoutTheProgram) {
    test::TempWorkdir dir;
    test::ErrorRecorder errors;
    constexpr int kRecords = 30;
    for (const FileDesc* d : {&prpFile(), &bikFile(), &polFile(), &mcoFile(), &kszFile(),
                              &knnFile(), &kbpFile(), &bl2File(), &rewFile()}) {
        SCOPED_TRACE(std::string(d->label));
        std::vector<std::vector<files::RowId>> keyOrders;
        {
            files::RecordFile f(*d);
            ASSERT_TRUE(f.open());
            for (int r = 0; r < kRecords; ++r) ASSERT_TRUE(f.insert(sampleRecord(*d, r).data()));
            for (int k = 0; k < static_cast<int>(d->keys.size()); ++k) {
                std::vector<files::Row> rows;
                ASSERT_TRUE(f.read(files::Order::byKey(k), files::Position::first(),
                                   files::Direction::Forward, kRecords, rows));
                keyOrders.emplace_back();
                for (const auto& row : rows) keyOrders.back().push_back(row.id);
            }
        }
        PlainDb plain{std::string(d->path)};
        const std::string table = "\"" + std::string(d->label) + "\"";
        EXPECT_EQ(plain.rows("PRAGMA integrity_check"),
                  (std::vector<std::vector<std::string>>{{"ok"}}));
        EXPECT_EQ(plain.rows("SELECT count(*) FROM " + table),
                  (std::vector<std::vector<std::string>>{{std::to_string(kRecords)}}));
        EXPECT_EQ(plain.rows("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%COLLATE%'"),
                  (std::vector<std::vector<std::string>>{{"0"}}));

        for (std::size_t k = 0; k < d->keys.size(); ++k) {
            const std::string index = std::string(d->label) + "_" + std::string(d->keys[k].name);
            SCOPED_TRACE(index);
            const auto sql = plain.rows(
                "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = '" + index + "'");
            ASSERT_EQ(sql.size(), 1u);
            // The reader orders by the index's own columns, in the plain binary order.
            std::string orderBy;
            for (const auto& c : plain.rows("PRAGMA index_xinfo(\"" + index + "\")")) {
                if (c.at(5) != "1") continue;  // not a key column
                EXPECT_EQ(c.at(4), "BINARY") << c.at(2);
                orderBy += "\"" + c.at(2) + "\"" + (c.at(3) == "1" ? " DESC, " : ", ");
            }
            const std::size_t where = sql[0][0].find(" WHERE ");
            const std::string cond = where == std::string::npos ? "" : sql[0][0].substr(where);
            std::vector<files::RowId> seen;
            for (const auto& r :
                 plain.rows("SELECT _rec FROM " + table + cond + " ORDER BY " + orderBy + "_rec"))
                seen.push_back(std::stoll(r.at(0)));
            EXPECT_EQ(seen, keyOrders[k]);
        }
    }
    EXPECT_TRUE(errors.reports().empty());
}

}  // namespace
}  // namespace pordex
