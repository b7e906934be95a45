#include "data/vo_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/file_layouts.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

std::vector<VoCode> shipped() {
    const Result<std::vector<VoCode>> codes = readVoCodes(shippedVoCodes());
    EXPECT_TRUE(codes) << codes.reason().text;
    return codes.valueOr({});
}

const VoCode* find(const std::vector<VoCode>& codes, LONG code) {
    for (const VoCode& c : codes)
        if (c.code == code) return &c;
    return nullptr;
}

// The four lines of a record joined as the name reads.
std::string joined(const KnnRecord& r) {
    std::string out;
    for (const Str<70>* line : {&r.N1, &r.N2, &r.N3, &r.N4}) {
        const std::string text = line->utf8();
        if (text.empty()) continue;
        if (!out.empty()) out += ' ';
        out += text;
    }
    return out;
}

TEST(ShippedVoCodes, TheBankOfRussiasListWithItsNames) {
    const std::vector<VoCode> codes = shipped();
    ASSERT_EQ(codes.size(), 173u);
    for (std::size_t i = 1; i < codes.size(); ++i) EXPECT_LT(codes[i - 1].code, codes[i].code);
    EXPECT_EQ(codes.front().code, 1010);
    EXPECT_EQ(codes.back().code, 99090);
    const std::pair<LONG, const char*> known[] = {
        {1010, "Продажа резидентом иностранной валюты за валюту Российской Федерации"},
        {10100,
         "Расчеты нерезидента в виде предварительной оплаты резиденту товаров, вывозимых с "
         "территории Российской Федерации, в том числе по договору комиссии (агентскому "
         "договору, договору поручения) (авансовый платеж), за исключением расчетов, указанных "
         "в группе 22 настоящего Перечня"},
        {11100,
         "Расчеты резидента в виде предварительной оплаты нерезиденту товаров, ввозимых на "
         "территорию Российской Федерации, в том числе по договору комиссии (агентскому "
         "договору, договору поручения) (авансовый платеж), за исключением расчетов, указанных "
         "в группе 23 настоящего Перечня"},
        {61100,
         "Переводы иностранной валюты с транзитного валютного счета резидента на другой "
         "транзитный валютный счет этого резидента или расчетный счет этого резидента в "
         "иностранной валюте"},
        {99010, "Возврат резиденту ошибочно списанных (зачисленных) денежных средств"},
    };
    for (const auto& [code, name] : known) {
        const VoCode* c = find(codes, code);
        ASSERT_NE(c, nullptr) << code;
        EXPECT_EQ(c->name, name) << code;
    }
    const VoCode* works = find(codes, 20100);
    ASSERT_NE(works, nullptr);
    EXPECT_TRUE(works->name.starts_with(
        "Расчеты нерезидента в виде предварительной оплаты выполняемых резидентом работ, "
        "оказываемых услуг"));
    EXPECT_TRUE(works->name.ends_with("(группа 58 настоящего Перечня)"));
}

TEST(ShippedVoCodes, EachNameFitsItsFourLinesOrSaysItGoesOn) {
    int cut = 0;
    for (const VoCode& c : shipped()) {
        SCOPED_TRACE(c.code);
        const KnnRecord r = knnRecord(c);
        EXPECT_EQ(r.KOD, c.code);
        const std::string text = joined(r);
        if (text.ends_with("...")) {
            ++cut;
            EXPECT_FALSE(r.N4.utf8().empty());
            // Cut at a blank: what shows is the name's own beginning, word for word.
            EXPECT_TRUE(c.name.starts_with(text.substr(0, text.size() - 3) + " "));
        } else {
            EXPECT_EQ(text, c.name);
        }
    }
    EXPECT_GT(cut, 0);  // the longest names (20100 among them) do not fit 280 characters
}

TEST(VoCodeList, ABadLineOrATwiceGivenCodeStopsTheReadingAndSaysWhere) {
    struct Case {
        const char* text;
        std::string message;
    };
    const Case cases[] = {
        {"# a note\n\n1010\tИмя\n",
         "Строка 3: ожидается код из пяти цифр, табуляция и наименование."},
        {"01010 Имя\n", "Строка 1: ожидается код из пяти цифр, табуляция и наименование."},
        {"01010\t  \n", "Строка 1: ожидается код из пяти цифр, табуляция и наименование."},
        {"0101x\tИмя\n", "Строка 1: ожидается код из пяти цифр, табуляция и наименование."},
        {"01010\tИмя\r\n01010\tДругое\r\n", "Строка 2: код 01010 уже был."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<std::vector<VoCode>> codes = readVoCodes(c.text);
        EXPECT_FALSE(codes);
        EXPECT_EQ(codes.reason().text, c.message);
    }
    const Result<std::vector<VoCode>> read =
        readVoCodes("# note\r\n\r\n01010\t Имя \r\n99090\tПрочее");
    ASSERT_TRUE(read);
    const std::vector<VoCode>& codes = read.value();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].code, 1010);
    EXPECT_EQ(codes[0].name, "Имя");
    EXPECT_EQ(codes[1].name, "Прочее");
}

TEST(VoCodeList, NamesWrapAtBlanks) {
    const KnnRecord shortName = knnRecord({10100, "Расчеты по экспорту"});
    EXPECT_EQ(shortName.N1.utf8(), "Расчеты по экспорту");
    EXPECT_TRUE(shortName.N2.utf8().empty());
    // 69 characters then a word: the word starts the next line.
    const std::string first(69, 'a');
    const KnnRecord two = knnRecord({1, first + " слово"});
    EXPECT_EQ(two.N1.utf8(), first);
    EXPECT_EQ(two.N2.utf8(), "слово");
    // A word longer than a line is cut where the line ends.
    const KnnRecord longWord = knnRecord({1, std::string(75, 'b')});
    EXPECT_EQ(longWord.N1.utf8(), std::string(70, 'b'));
    EXPECT_EQ(longWord.N2.utf8(), std::string(5, 'b'));
}

class VoCodesInstall : public ::testing::Test {
  protected:
    test::TempWorkdir work;
};

TEST_F(VoCodesInstall, ANewWorkingFolderGetsTheShippedCodes) {
    files::RecordFile knn(knnFile());
    const Result<std::size_t> added = addShippedVoCodes(knn);
    ASSERT_TRUE(added) << added.reason().text;
    EXPECT_EQ(added.value(), 173u);
    knn.close();
    const std::vector<KnnRecord> stored = test::readRecords<KnnRecord>();
    ASSERT_EQ(stored.size(), 173u);
    const auto byCode = [&](LONG code) -> const KnnRecord* {
        for (const KnnRecord& r : stored)
            if (r.KOD == code) return &r;
        return nullptr;
    };
    for (LONG code : {10100, 20100, 61100}) ASSERT_NE(byCode(code), nullptr) << code;
    EXPECT_EQ(byCode(61100)->N1.utf8(),
              "Переводы иностранной валюты с транзитного валютного счета резидента на");
    EXPECT_EQ(byCode(10100)->N4.utf8(),
              "за исключением расчетов, указанных в группе 22 настоящего Перечня");

    // Installed once: a second start adds nothing.
    files::RecordFile again(knnFile());
    const Result<std::size_t> againagain = addShippedVoCodes(again);
    ASSERT_TRUE(againagain) << againagain.reason().text;
    EXPECT_EQ(againagain.value(), 0u);
    again.close();
    EXPECT_EQ(test::readRecords<KnnRecord>().size(), 173u);
}

TEST_F(VoCodesInstall, AUsersOwnListIsLeftAlone) {
    KnnRecord own{};
    own.KOD = 10100;
    own.N1 = "Аванс по контракту 17";
    test::storeRecords(std::vector{own});
    files::RecordFile knn(knnFile());
    const Result<std::size_t> added = addShippedVoCodes(knn);
    ASSERT_TRUE(added) << added.reason().text;
    EXPECT_EQ(added.value(), 0u);
    knn.close();
    const std::vector<KnnRecord> stored = test::readRecords<KnnRecord>();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].N1.utf8(), "Аванс по контракту 17");
}

}  // namespace
}  // namespace pordex
