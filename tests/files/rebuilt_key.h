#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "data/records.h"
#include "files/error_recorder.h"
#include "platform/files/record_file.h"

namespace pordex::test {

// The payers' file `desc` made to hold payer 1, as a damage then finds it; a file that holds it
// from an earlier round is left as it is.
inline void holdPayerOne(const files::FileDesc& desc) {
    files::RecordFile f(desc);
    ASSERT_TRUE(f.open());
    const Result<std::int64_t> held = f.count();
    ASSERT_TRUE(held.ok());
    if (held.value() > 0) return;
    KbpRecord k;
    k.NOMER = 1;
    ASSERT_TRUE(f.insert(&k));
}

// Opens the payers' file after its keys were damaged behind its back, holding payer 1: the open
// tells the key was rebuilt, once, and the key works again: it refuses a second payer 1 and
// counts every record there is. Opened again, the file says nothing.
inline void expectPayersKeyRebuilt(files::RecordFile& f, ErrorRecorder& errors) {
    errors.clear();
    ASSERT_TRUE(f.open());
    ASSERT_EQ(errors.reports().size(), 1u);
    EXPECT_EQ(errors.reports()[0].kind, files::ErrorKind::Notice);
    EXPECT_EQ(errors.reports()[0].title, "Неверный ключ");
    EXPECT_EQ(errors.reports()[0].text,
              "Файл DATA/Kbp.dat - ключ испорчен. Ключ необходимо перестроить.");
    KbpRecord k;
    k.NOMER = 1;
    EXPECT_FALSE(files::okOrReport(f.insert(&k), f));
    std::vector<files::Row> rows;
    ASSERT_TRUE(f.read(files::Order::file(), files::Position::first(), files::Direction::Forward,
                       1000, rows));
    EXPECT_EQ(f.count(), static_cast<std::int64_t>(rows.size()));
    f.close();
    errors.clear();
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(errors.reports().empty());
}

}  // namespace pordex::test
