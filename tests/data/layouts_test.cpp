#include <gtest/gtest.h>

#include <algorithm>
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
            EXPECT_GE(files::fieldIndex(*f, k.fields[0]), 0) << k.fields[0];
            EXPECT_LT(files::keyField(*f, k), f->fields.size());
            EXPECT_LT(files::keyThenField(*f, k), int(f->fields.size()));
            EXPECT_GE(files::keyThenField(*f, k), -1);
            EXPECT_FALSE(k.numeric && files::keyThenField(*f, k) < 0);
            EXPECT_EQ(files::checkKeys(*f), "");
            std::string prefix(k.description.substr(0, k.description.find(':')));
            for (char& c : prefix) c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(prefix, f->label);
        }
    }
}

// Every key of the program, the directory's files included, names fields of its file; a key
// on a misspelt field, a second field on a unique key or an order without a second field is
// named, file and key, by the check the program and the tools make when they start.
TEST(Layouts, KeysNameFieldsOfTheirFileAndTheCheckNamesAWrongOne) {
    EXPECT_EQ(checkLayouts(), "");
    struct R {
        LONG DDD;
        Str<5> N_DOK;
    };
    static constexpr files::FieldDesc fields[] = {PORDEX_FIELD(R, DDD), PORDEX_FIELD(R, N_DOK)};
    const struct {
        files::KeyDesc key;
        const char* wrong;
    } cases[] = {
        {{.name = "KEY_1", .fields = {"DDD", "n_dok"}, .descending = true}, ""},  // any case
        {{.name = "KEY_1", .fields = {"DDDD"}}, "TST:KEY_1: no field DDDD\n"},
        {{.name = "KEY_1", .fields = {"DDD", "N_DOC"}}, "TST:KEY_1: no field N_DOC\n"},
        {{.name = "KEY_1", .fields = {"DDD", "N_DOK"}, .unique = true},
         "TST:KEY_1: a unique key has no second field to order by\n"},
        {{.name = "KEY_1", .fields = {"DDD"}, .numeric = true},
         "TST:KEY_1: an order without a second field\n"},
    };
    for (const auto& c : cases) {
        const files::FileDesc d{.label = "TST",
                                .path = "DATA/Tst.dat",
                                .recordSize = sizeof(R),
                                .fields = fields,
                                .keys = {&c.key, 1}};
        EXPECT_EQ(files::checkKeys(d), c.wrong);
    }
}

// The earlier fixed-record forms still read: each covers its record without gaps, and every
// field of it goes into a field of the same name and type that is at least as wide.
TEST(Layouts, EarlierFormsMapIntoTheCurrentOne) {
    EXPECT_EQ(rewFile().older.size(), 1u);
    EXPECT_EQ(kbpFile().older.size(), 1u);
    for (const files::FileDesc* f : allFiles()) {
        for (const files::OlderForm& form : f->older) {
            SCOPED_TRACE(std::string(f->label) + " " + std::to_string(form.recordSize));
            std::size_t at = 0;
            for (const auto& field : form.fields) {
                EXPECT_EQ(field.offset, at) << field.name;
                at += field.width;
                const auto now = std::find_if(f->fields.begin(), f->fields.end(),
                                              [&](const auto& n) { return n.name == field.name; });
                ASSERT_NE(now, f->fields.end()) << field.name;
                EXPECT_EQ(now->type, field.type) << field.name;
                EXPECT_GE(now->width, field.width) << field.name;
            }
            EXPECT_EQ(at, form.recordSize);
            EXPECT_NE(form.recordSize, f->recordSize);
        }
    }
    EXPECT_EQ(rewFile().older[0].recordSize, 936u);
    EXPECT_EQ(kbpFile().older[0].recordSize, 323u);
}

TEST(Layouts, RecordLengthsAndKeys) {
    EXPECT_EQ(rewFile().recordSize, 975u);
    EXPECT_EQ(rewFile().fields.size(), 43u);
    EXPECT_EQ(kbpFile().recordSize, 326u);
    ASSERT_EQ(rewFile().keys.size(), 1u);
    EXPECT_EQ(rewFile().fields[files::keyField(rewFile(), rewFile().keys[0])].name, "DDD");
    EXPECT_FALSE(rewFile().keys[0].unique);
    EXPECT_EQ(bikFile().fields[files::keyField(bikFile(), bikFile().keys[0])].name, "MFO9");
    EXPECT_EQ(kszFile().fields[files::keyField(kszFile(), kszFile().keys[0])].name, "KS");
    EXPECT_EQ(kbpFile().keys[0].description, "Kbp:KEY_1");
    EXPECT_TRUE(prpFile().keys.empty());
}

}  // namespace
}  // namespace pordex
