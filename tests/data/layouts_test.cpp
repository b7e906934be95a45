#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <numeric>
#include <set>
#include <string>

#include "data/file_layouts.h"

namespace pordex {
namespace {

std::array<const files::FileDesc*, 9> allFiles() {
    return {&prpFile(), &bikFile(), &polFile(), &mcoFile(), &kszFile(),
            &knnFile(), &kbpFile(), &bl2File(), &rewFile()};
}

TEST(Layouts, FieldsCoverEachRecordWithoutGaps) {
    for (const files::FileDesc* f : allFiles()) {
        std::size_t at = 0;
        for (const auto& field : f->fields) {
            EXPECT_EQ(field.offset, at) << f->label << ":" << field.name;
            at += field.width;
        }
        EXPECT_EQ(at, f->recordSize) << f->label;
    }
}

// A key lies on a field of its own file, and its description names that file, as the
// duplicate-key message shows it.
TEST(Layouts, EveryKeyIsOnAFieldOfItsFile) {
    for (const files::FileDesc* f : allFiles()) {
        std::set<std::string_view> names;
        for (const files::KeyDesc& k : f->keys) {
            SCOPED_TRACE(std::string(f->label) + ":" + std::string(k.name));
            EXPECT_TRUE(names.insert(k.name).second);
            EXPECT_LT(k.field, f->fields.size());
            EXPECT_LT(k.thenField, int(f->fields.size()));
            EXPECT_GE(k.thenField, -1);
            EXPECT_FALSE(k.thenNumeric && k.thenField < 0);
            std::string prefix(k.description.substr(0, k.description.find(':')));
            for (char& c : prefix) c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(prefix, f->label);
        }
    }
}

TEST(Layouts, RecordLengthsAndKeys) {
    EXPECT_EQ(rewFile().recordSize, 936u);
    EXPECT_EQ(rewFile().fields.size(), 41u);
    ASSERT_EQ(rewFile().keys.size(), 1u);
    EXPECT_EQ(rewFile().fields[rewFile().keys[0].field].name, "DDD");
    EXPECT_FALSE(rewFile().keys[0].unique);
    EXPECT_EQ(bikFile().fields[bikFile().keys[0].field].name, "MFO9");
    EXPECT_EQ(kszFile().fields[kszFile().keys[0].field].name, "KS");
    EXPECT_EQ(kbpFile().keys[0].description, "Kbp:KEY_1");
    EXPECT_TRUE(prpFile().keys.empty());
}

}  // namespace
}  // namespace pordex
