// Files written before fields were added to or widened in a layout: the data files convert when
// they open, the fixed-record forms still load.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "data/file_layouts.h"
#include "files/error_recorder.h"
#include "platform/files/flat_file.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

using files::FileDesc;
using files::RecordFile;

// The file as the layout before the change described it.
FileDesc earlierDesc(const FileDesc& now) {
    return {now.label,           now.path, now.older[0].recordSize,
            now.older[0].fields, now.keys, now.commitsWithOthers,
            now.searched};
}

RewRecord taxOrder(int n) {
    RewRecord r{};
    r.N_DOK = std::to_string(n);
    r.D_DOK = 80000 + n;
    r.DDD = 99999 - r.D_DOK;
    r.SUMMA = 100.25 * n;
    r.MFO_B = 17003983;
    r.N_SC_B = "03100643000000018500";
    r.N_POL = "Казначейство России (ФНС России)";
    r.NAME = "Налог №" + std::to_string(n);
    r.P101 = "01";
    r.P104 = "18210102010011000110";
    r.P105 = "45381000";
    r.P106 = "ТР";
    r.P107_1 = "МС";
    r.P107_2 = "03";
    r.P107_3 = "2019";
    r.P108 = "ТР";
    r.P109_1 = "15";
    r.P109_2 = "04";
    r.P109_3 = "2019";
    r.P110 = "НС";
    r.N_D = "N";
    return r;
}

// The bytes of `r` in the earlier form of REW.
std::vector<std::byte> inEarlierForm(const RewRecord& r) {
    const FileDesc before = earlierDesc(rewFile());
    std::vector<std::byte> out(before.recordSize);
    files::convertRecord(rewFile().fields, reinterpret_cast<const std::byte*>(&r), before,
                         out.data());
    return out;
}

std::vector<RewRecord> readAll(RecordFile& file) {
    std::vector<files::Row> rows;
    EXPECT_TRUE(file.read(files::Order::file(), files::Position::first(), files::Direction::Forward,
                          100, rows));
    std::vector<RewRecord> out;
    for (const auto& row : rows) {
        RewRecord r;
        EXPECT_EQ(row.bytes.size(), sizeof r);
        std::memcpy(&r, row.bytes.data(), sizeof r);
        out.push_back(r);
    }
    return out;
}

bool sameBytes(const RewRecord& a, const RewRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class EarlierLayoutTest : public ::testing::Test {
  protected:
    test::TempWorkdir dir;
    test::ErrorRecorder errors;
};

TEST_F(EarlierLayoutTest, AJournalOfTheEarlierLayoutConvertsWithNothingLost) {
    const FileDesc beforeDesc = earlierDesc(rewFile());
    {
        RecordFile before(beforeDesc);  // the file keeps a reference to its description
        ASSERT_TRUE(before.open());
        for (int n = 1; n <= 3; ++n) ASSERT_TRUE(before.insert(inEarlierForm(taxOrder(n)).data()));
    }
    RecordFile now(rewFile());
    ASSERT_TRUE(now.open()) << now.lastErrorText();
    EXPECT_EQ(now.count(), 3);
    const std::vector<RewRecord> read = readAll(now);
    ASSERT_EQ(read.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(sameBytes(read[n - 1], taxOrder(n)));  // new fields blank, P108 as it was
        EXPECT_TRUE(read[n - 1].UIN.blank());
        EXPECT_EQ(read[n - 1].P108.utf8(), "ТР");
    }
    // The widened field and the new ones take their whole width now, and the journal's key
    // still finds the orders.
    RewRecord changed = read[0];
    changed.P108 = "ТР0000000000123";
    changed.UIN = "18209965201234567890";
    changed.NAZ_PL = "1";
    std::vector<files::Row> rows;
    ASSERT_TRUE(now.read(files::Order::file(), files::Position::first(), files::Direction::Forward,
                         1, rows));
    ASSERT_TRUE(now.update(rows[0].id, &changed)) << now.lastErrorText();
    EXPECT_TRUE(sameBytes(readAll(now)[0], changed));
    rows.clear();
    ASSERT_TRUE(now.read(files::Order::byKey(REW_KEY_4), files::Position::first(),
                         files::Direction::Forward, 10, rows));
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_TRUE(errors.reports().empty());
}

TEST_F(EarlierLayoutTest, APayersListOfTheEarlierLayoutKeepsItsOkatoAndTakesAnOktmo) {
    const FileDesc before = earlierDesc(kbpFile());
    {
        KbpRecord k{};
        k.NOMER = 1;
        k.N_PLA = "ООО Ромашка";
        k.KPP = "771001001";
        k.OKATO = "45381000";
        std::vector<std::byte> bytes(before.recordSize);
        files::convertRecord(kbpFile().fields, reinterpret_cast<const std::byte*>(&k), before,
                             bytes.data());
        RecordFile file(before);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.insert(bytes.data()));
    }
    RecordFile now(kbpFile());
    ASSERT_TRUE(now.open()) << now.lastErrorText();
    std::vector<files::Row> rows;
    ASSERT_TRUE(now.read(files::Order::file(), files::Position::first(), files::Direction::Forward,
                         10, rows));
    ASSERT_EQ(rows.size(), 1u);
    KbpRecord k;
    std::memcpy(&k, rows[0].bytes.data(), sizeof k);
    EXPECT_EQ(k.OKATO.utf8(), "45381000");
    EXPECT_EQ(k.N_PLA.utf8(), "ООО Ромашка");
    k.OKATO = "45381000001";
    ASSERT_TRUE(now.update(rows[0].id, &k)) << now.lastErrorText();
    rows.clear();
    ASSERT_TRUE(now.read(files::Order::file(), files::Position::first(), files::Direction::Forward,
                         10, rows));
    std::memcpy(&k, rows[0].bytes.data(), sizeof k);
    EXPECT_EQ(k.OKATO.utf8(), "45381000001");
}

TEST_F(EarlierLayoutTest, TheEarlierFixedRecordFormLoadsAndExportWritesTheCurrentOne) {
    std::string flat;
    for (int n = 1; n <= 2; ++n) {
        const auto bytes = inEarlierForm(taxOrder(n));
        flat.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    ASSERT_EQ(flat.size(), 2 * 936u);
    std::ofstream("Rew936.flat", std::ios::binary) << flat;
    RecordFile rew(rewFile());
    const auto in = files::importFlat(rew, "Rew936.flat");
    ASSERT_TRUE(in.ok) << in.message;
    EXPECT_EQ(in.records, 2u);
    const std::vector<RewRecord> read = readAll(rew);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(sameBytes(read[0], taxOrder(1)));
    EXPECT_TRUE(sameBytes(read[1], taxOrder(2)));

    const auto out = files::exportFlat(rew, "Rew.out");
    ASSERT_TRUE(out.ok) << out.message;
    std::ifstream back("Rew.out", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(back), {}};
    ASSERT_EQ(written.size(), 2 * sizeof(RewRecord));
    EXPECT_EQ(std::memcmp(written.data(), &read[0], sizeof(RewRecord)), 0);

    // A length that fits neither form loads nothing and names the current record length.
    std::ofstream("Bad.flat", std::ios::binary) << flat.substr(0, 1000);
    const auto bad = files::importFlat(rew, "Bad.flat");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.message.find("по 975 байт"), std::string::npos) << bad.message;
    EXPECT_EQ(rew.count(), 2);
}

}  // namespace
}  // namespace pordex
