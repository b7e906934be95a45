#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "exchange/bank_exchange_format.h"
#include "exchange/bank_exchange_orders.h"
#include "platform/runtime/codec.h"
#include "platform/runtime/date.h"

namespace pordex::exchange {
namespace {

using test::goodOrder;

// The document's lines as key -> value, read back from the Windows-1251 bytes.
std::map<std::string, std::string> keysOf(const std::string& cp1251) {
    std::map<std::string, std::string> out;
    const std::string utf8 = cp1251ToUtf8(cp1251);
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t end = utf8.find("\r\n", pos);
        const std::string line = utf8.substr(pos, end - pos);
        pos = end + 2;
        const auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

TEST(BankExchangeFormat, AnOrderIsWrittenAsThePrintedOrderShowsIt) {
    RewRecord r = goodOrder(17, DATE(7, 1, 2005));
    r.N_DOK = "  17";
    r.MFO_B = 4525225;  // a BIK with a leading zero
    r.SUMMA = 1234.5;
    r.D_PLA = DATE(7, 5, 2005);
    r.NAME = "{VO10100} Оплата\r\nпо договору в т.ч. НДС 18%=188.31";
    r.P101 = "01";
    r.P102 = "770101001";
    r.P103 = "770901001";
    r.P104 = "18210102010011000110";
    r.P105 = "45382000";
    r.P106 = "ТП";
    r.P107_1 = "МС";
    r.P107_2 = "03";
    r.P107_3 = "2005";
    r.P108 = "0";
    r.P109_1 = "0";
    r.P110 = "НС";
    r.UIN = "18209965201234567891";
    r.NAZ_PL = "1";

    const std::string bytes = documentText(r);
    EXPECT_EQ(bytes.substr(0, 16), utf8ToCp1251("СекцияДокумент=П"));
    EXPECT_EQ(bytes.find('\n'), bytes.find('\r') + 1) << "CRLF line ends";
    EXPECT_EQ(bytes.substr(bytes.size() - 16), utf8ToCp1251("КонецДокумента") + "\r\n");

    const std::map<std::string, std::string> expected = {
        {"СекцияДокумент", "Платежное поручение"},
        {"Номер", "17"},
        {"Дата", "01.07.2005"},
        {"Сумма", "1234.50"},
        {"ПлательщикСчет", test::kPayerAccount},
        {"Плательщик", "ООО \"Ромашка\""},
        {"ПлательщикИНН", "7701234560"},
        {"Плательщик1", "ООО \"Ромашка\""},
        {"ПлательщикРасчСчет", test::kPayerAccount},
        {"ПлательщикБанк1", "ПАО \"БАНК ПЛАТЕЛЬЩИКА\" г.Москва"},
        {"ПлательщикБИК", "041234567"},
        {"ПлательщикКорсчет", "30101810400000000567"},
        {"ПолучательСчет", test::kRecipientAccount},
        {"Получатель", "АО Получатель"},
        {"ПолучательИНН", "7709876545"},
        {"Получатель1", "АО Получатель"},
        {"ПолучательРасчСчет", test::kRecipientAccount},
        {"ПолучательБанк1", "ПАО СБЕРБАНК г.Москва"},
        {"ПолучательБИК", "004525225"},
        {"ПолучательКорсчет", "30101810400000000225"},
        {"ВидПлатежа", "ЭЛЕКТРОННО"},
        {"ВидОплаты", "01"},
        {"Очередность", "5"},
        {"СрокПлатежа", "05.07.2005"},
        {"НазначениеПлатежа", "{VO10100} Оплата  по договору в т.ч. НДС 18%=188.31"},
        {"СтатусСоставителя", "01"},
        {"ПлательщикКПП", "770101001"},
        {"ПолучательКПП", "770901001"},
        {"ПоказательКБК", "18210102010011000110"},
        {"ОКАТО", "45382000"},
        {"ПоказательОснования", "ТП"},
        {"ПоказательПериода", "МС.03.2005"},
        {"ПоказательНомера", "0"},
        {"ПоказательДаты", "0"},
        {"ПоказательТипа", "НС"},  // an order of 2005 still fills field 110
        {"Код", "18209965201234567891"},
        {"КодНазПлатежа", "1"},
    };
    EXPECT_EQ(keysOf(bytes), expected);
}

TEST(BankExchangeFormat, TheHeaderNamesTheRangeAndEachAccount) {
    const ExchangeHeader h{DATE(12, 1, 2026),
                           DATE(12, 12, 2026),
                           DATE(12, 12, 2026),
                           14 * 3600 + 5 * 60 + 9,
                           {test::kPayerAccount, test::kOtherPayerAccount}};
    const std::string utf8 = cp1251ToUtf8(headerText(h) + endText());
    EXPECT_EQ(utf8,
              "1CClientBankExchange\r\n"
              "ВерсияФормата=1.03\r\n"
              "Кодировка=Windows\r\n"
              "Отправитель=Подготовка платежных поручений\r\n"
              "Получатель=\r\n"
              "ДатаСоздания=12.12.2026\r\n"
              "ВремяСоздания=14:05:09\r\n"
              "ДатаНачала=01.12.2026\r\n"
              "ДатаКонца=12.12.2026\r\n"
              "РасчСчет=40702810900000000012\r\n"
              "РасчСчет=40702810700000000034\r\n"
              "Документ=Платежное поручение\r\n"
              "КонецФайла\r\n");
}

std::string fileOf(const std::vector<RewRecord>& orders) {
    std::string bytes = headerText(
        {DATE(1, 1, 2005), DATE(12, 31, 2005), DATE(1, 1, 2006), 0, {test::kPayerAccount}});
    for (const RewRecord& r : orders) bytes += documentText(r);
    return bytes + endText();
}

// Orders whose fields are easy to lose on the way: each comes back field for field.
TEST(BankExchangeFormat, OrdersComeBackFieldForField) {
    struct Case {
        const char* name;
        std::function<void(RewRecord&)> edit;
    };
    const Case cases[] = {
        {"plain", [](RewRecord&) {}},
        {"half a rouble", [](RewRecord& r) { r.SUMMA = 0.5; }},
        {"large amount", [](RewRecord& r) { r.SUMMA = 987654321012.34; }},
        {"no VAT",
         [](RewRecord& r) {
             r.NDS = "0";
             r.NAME = "Взнос.НДС не облагается.";
         }},
        {"no VAT phrase",
         [](RewRecord& r) {
             r.NDS = "-1";
             r.NAME = "Возврат займа";
         }},
        {"rate with a blank",
         [](RewRecord& r) {
             r.NDS = " 5";
             r.NAME = "Товар в т.ч. НДС  5%=561.90";
         }},
        {"VO prefix",
         [](RewRecord& r) { r.NAME = "{VO01010} Аванс по контракту в т.ч. НДС 18%=1800.00"; }},
        {"tax fields",
         [](RewRecord& r) {
             r.P101 = "08";
             r.P104 = "18210202010061000160";
             r.P105 = "45382000";
             r.P106 = "ТП";
             r.P107_1 = "КВ";
             r.P107_2 = "01";
             r.P107_3 = "2005";
             r.P108 = "0";
             r.P109_1 = "15";
             r.P109_2 = "04";
             r.P109_3 = "2005";
             r.P110 = "ПЕ";
         }},
        {"periods without points",
         [](RewRecord& r) {
             r.P107_1 = "0";
             r.P109_1 = "0";
         }},
        {"short parts",
         [](RewRecord& r) {
             r.P107_1 = "Д1";
             r.P107_2 = "3";
             r.P107_3 = "05";
         }},
        {"term of payment", [](RewRecord& r) { r.D_PLA = DATE(2, 28, 2005); }},
        {"fields 20 and 22, a demand's number in 108",
         [](RewRecord& r) {
             r.UIN = "3333333333333333331000092";
             r.NAZ_PL = "1";
             r.P106 = "ТР";
             r.P108 = "ТР0000000000123";
         }},
        {"names of full width",
         [](RewRecord& r) {
             r.N_PLA.assignRaw(std::string(80, 'A') + std::string(80, '\xDF'));  // Я
             r.N_POL.assignRaw(std::string(160, '\xC6'));                        // Ж
             r.NAME.assignRaw(std::string(210, '\xD9'));                         // Щ
             r.NDS = "-1";
         }},
        {"no priority, no BIK",
         [](RewRecord& r) {
             r.SORT = 0;
             r.MFO_B = 0;
             r.STRI = "";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewRecord r = goodOrder(1, DATE(3, 15, 2005));
        c.edit(r);
        const ReadResult back = readExchange(fileOf({r, goodOrder(2, DATE(3, 16, 2005))}));
        ASSERT_TRUE(back.ok) << back.message;
        ASSERT_EQ(back.orders.size(), 2u);
        test::expectSameOrder(back.orders[0], r);
    }
}

// A file in the shape bank clients write: keys in their own order, keys this program does not
// know, blank values, a balance section, another kind of document, LF line ends, the purpose
// over numbered lines and the payer's INN in front of the name.
TEST(BankExchangeFormat, AFileFromABankClientReads) {
    const std::string utf8 =
        "1CClientBankExchange\n"
        "ВерсияФормата=1.03\n"
        "Кодировка=Windows\n"
        "Отправитель=Бухгалтерия\n"
        "Получатель=Банк-Клиент\n"
        "ДатаНачала=01.03.2005\n"
        "ДатаКонца=31.03.2005\n"
        "РасчСчет=40702810900000000012\n"
        "СекцияРасчСчет\n"
        "ДатаНачала=01.03.2005\n"
        "НачальныйОстаток=100.00\n"
        "КонецРасчСчет\n"
        "СекцияДокумент=Банковский ордер\n"
        "Номер=5\n"
        "КонецДокумента\n"
        "СекцияДокумент=Платежное поручение\n"
        "НазначениеПлатежа1=Оплата по счету 7\n"
        "НазначениеПлатежа2=за март\n"
        "Сумма=1 500,00\n"
        "Номер=  42 \n"
        "Дата=15.03.2005\n"
        "ПлательщикСчет=\n"
        "ПлательщикРасчСчет=40702810900000000012\n"
        "Плательщик=ИНН 7701234560 ООО Ромашка\n"
        "ПлательщикИНН=7701234560\n"
        "ПлательщикБИК=041234567\n"
        "ПлательщикБанк2=г. Москва\n"
        "ПолучательСчет=40702810700000000077\n"
        "Получатель1=АО Получатель\n"
        "ПолучательБИК=044525225\n"
        "ПолучательКорсчет=\n"
        "ДатаСписано=\n"
        "Код=0\n"
        "Очередность=\n"
        "ПоказательПериода=\n"
        "КонецДокумента\n"
        "КонецФайла\n";
    const ReadResult r = readExchange(utf8ToCp1251(utf8));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.skipped, 1);
    ASSERT_EQ(r.orders.size(), 1u);
    const RewRecord& o = r.orders[0];
    EXPECT_EQ(o.N_DOK.utf8(), "42");
    EXPECT_EQ(+o.D_DOK, DATE(3, 15, 2005));
    EXPECT_EQ(+o.DDD, 99999 - DATE(3, 15, 2005));
    EXPECT_DOUBLE_EQ(+o.SUMMA, 1500.0);
    EXPECT_EQ(o.N_SC_A.utf8(), test::kPayerAccount);
    EXPECT_EQ(o.N_PLA.utf8(), "ООО Ромашка");
    EXPECT_EQ(+o.MFO_A, test::kPayerBik);
    EXPECT_EQ(o.N_POL.utf8(), "АО Получатель");
    EXPECT_EQ(+o.MFO_B, test::kRecipientBik);
    EXPECT_TRUE(o.K_SC_B.blank());
    EXPECT_EQ(+o.SORT, 0);
    EXPECT_TRUE(o.P107_1.blank() && o.P107_2.blank() && o.P107_3.blank());
    EXPECT_EQ(o.NAME.utf8(), "Оплата по счету 7 за март");
    EXPECT_EQ(o.NDS.utf8(), "-1");
    EXPECT_EQ(o.N_D.utf8(), "N");
}

// Code page 866 for the Cyrillic letters, as DOS bank clients write them.
std::string toDos(std::string_view utf8) {
    std::string out = utf8ToCp1251(utf8);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0xC0 && c <= 0xEF)
            ch = static_cast<char>(c - 0xC0 + 0x80);
        else if (c >= 0xF0)
            ch = static_cast<char>(c - 0xF0 + 0xE0);
        else if (c == 0xA8)
            ch = static_cast<char>(0xF0);
        else if (c == 0xB8)
            ch = static_cast<char>(0xF1);
    }
    return out;
}

TEST(BankExchangeFormat, AFileInTheDosCodePageReads) {
    const ReadResult r = readExchange(
        toDos("1CClientBankExchange\r\nКодировка=DOS\r\nСекцияДокумент=Платежное поручение\r\n"
              "Получатель1=Ёлки и ёжики\r\nНазначениеПлатежа=Оплата\r\nКонецДокумента\r\n"
              "КонецФайла\r\n"));
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.orders.size(), 1u);
    EXPECT_EQ(r.orders[0].N_POL.utf8(), "Ёлки и ёжики");
    EXPECT_EQ(r.orders[0].NAME.utf8(), "Оплата");
}

TEST(BankExchangeFormat, ABrokenFileSaysWhatAndWhere) {
    const std::string order = "СекцияДокумент=Платежное поручение\r\nНомер=1\r\n";
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "Строка 1: файл пуст"},
        {"another format", "<?xml version=\"1.0\"?>\r\n",
         "Строка 1: файл не в формате 1CClientBankExchange"},
        {"cut short", "1CClientBankExchange\r\n" + order + "КонецДокумента\r\n",
         "Строка 4: файл обрывается: нет строки КонецФайла"},
        {"document not closed", "1CClientBankExchange\r\n" + order + order,
         "Строка 4: документ со строки 2 не закрыт строкой КонецДокумента"},
        {"unknown code page", "1CClientBankExchange\r\nКодировка=KOI8\r\n",
         "Строка 2: неизвестная кодировка KOI8"},
        {"bad date", "1CClientBankExchange\r\n" + order + "Дата=31.02.2005\r\nКонецДокумента\r\n",
         "Строка 4: Дата=31.02.2005 - неверная дата"},
        {"bad amount", "1CClientBankExchange\r\n" + order + "Сумма=сто\r\nКонецДокумента\r\n",
         "Строка 4: Сумма=сто - неверная сумма"},
        {"bad BIK",
         "1CClientBankExchange\r\n" + order + "ПолучательБИК=04452522X\r\nКонецДокумента\r\n",
         "Строка 4: ПолучательБИК=04452522X - БИК не из девяти цифр"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = readExchange(utf8ToCp1251(c.file));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.orders.empty());
    }
}

std::string repeated(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// What does not fit its field is refused whole, never cut: a cut account or number would send
// the money elsewhere. The message names the line and the key; nothing of the file is taken.
TEST(BankExchangeFormat, AValueThatDoesNotFitIsRefusedWithItsLineAndKey) {
    const std::string head = "1CClientBankExchange\r\nСекцияДокумент=Платежное поручение\r\n";
    const std::string good = head + "Номер=1\r\nСумма=10.00\r\nКонецДокумента\r\n";
    struct Case {
        const char* name;
        std::string lines;  // the second document's lines, from line 7 on
        std::string message;
    };
    const std::string purpose(106, 'x');
    const Case cases[] = {
        {"number of nine characters", "Номер=123456789\r\n",
         "Строка 7: Номер=123456789 - длиннее поля (5 знаков)"},
        {"account of 25 characters", "ПолучательСчет=4070281090000000001234567\r\n",
         "Строка 7: ПолучательСчет=4070281090000000001234567 - длиннее поля (20 знаков)"},
        {"account in the other key", "Номер=2\r\nПлательщикРасчСчет=407028109000000000123\r\n",
         "Строка 8: ПлательщикРасчСчет=407028109000000000123 - длиннее поля (20 знаков)"},
        {"a name of full width fits", "Номер=2\r\nПолучатель1=" + repeated("Ж", 160) + "\r\n", ""},
        {"a name one letter longer", "Номер=2\r\nПолучатель1=" + repeated("Ж", 161) + "\r\n",
         "Строка 8: Получатель1=" + repeated("Ж", 161) + " - длиннее поля (160 знаков)"},
        {"BIK of ten digits", "Номер=2\r\nПолучательБИК=0445252251\r\n",
         "Строка 8: ПолучательБИК=0445252251 - БИК не из девяти цифр"},
        {"BIK of eight digits", "Номер=2\r\nПлательщикБИК=44525225\r\n",
         "Строка 8: ПлательщикБИК=44525225 - БИК не из девяти цифр"},
        {"period part too long", "Номер=2\r\nПоказательПериода=МС.103.2005\r\n",
         "Строка 8: ПоказательПериода=МС.103.2005 - не помещается в поле"},
        {"purpose over its lines",
         "Номер=2\r\nНазначениеПлатежа1=" + purpose + "\r\nНазначениеПлатежа2=" + purpose + "\r\n",
         "Строка 6: НазначениеПлатежа1…6=" + purpose + " " + purpose +
             " - длиннее поля (210 знаков)"},
        {"blank order", "", "Строка 6: СекцияДокумент=Платежное поручение - пустой документ"},
        {"blank order with blank values", "Номер=\r\nСумма=\r\nОчередность=\r\n",
         "Строка 6: СекцияДокумент=Платежное поручение - пустой документ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = good + "СекцияДокумент=Платежное поручение\r\n" + c.lines +
                                 "КонецДокумента\r\nКонецФайла\r\n";
        const ReadResult r = readExchange(utf8ToCp1251(file));
        if (c.message.empty()) {
            EXPECT_TRUE(r.ok) << r.message;
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.orders.empty());
    }
}

// Some bank clients write UTF-8 and still declare "Кодировка=Windows": valid UTF-8 with Cyrillic
// letters is read as UTF-8 whatever the file says; Windows-1251 stays Windows-1251.
TEST(BankExchangeFormat, AUtf8FileIsReadAsUtf8WhateverItDeclares) {
    const std::string utf8 =
        "1CClientBankExchange\r\nВерсияФормата=1.03\r\nКодировка=Windows\r\n"
        "Документ=Платежное поручение\r\nСекцияДокумент=Платежное поручение\r\n"
        "Номер=7\r\nСумма=100.00\r\nПолучатель1=ООО «Ёлка» №1\r\n"
        "НазначениеПлатежа=Оплата по счету, НДС не облагается\r\nКонецДокумента\r\n"
        "КонецФайла\r\n";
    // A name of full width in Cyrillic: 160 letters, 320 bytes of UTF-8.
    const std::string wide =
        "1CClientBankExchange\r\nКодировка=Windows\r\n"
        "СекцияДокумент=Платежное поручение\r\nНомер=1\r\nПолучатель1=" +
        repeated("Щ", 160) + "\r\nКонецДокумента\r\nКонецФайла\r\n";
    const ReadResult full = readExchange(wide);
    ASSERT_TRUE(full.ok) << full.message;
    EXPECT_EQ(full.orders.at(0).N_POL.utf8(), repeated("Щ", 160));
    for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
        const ReadResult r = readExchange(bytes);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.orders.size(), 1u);
        EXPECT_EQ(r.orders[0].N_POL.utf8(), "ООО «Ёлка» №1");
        EXPECT_EQ(r.orders[0].NAME.utf8(), "Оплата по счету, НДС не облагается");
    }
    const ReadResult cp = readExchange(utf8ToCp1251(utf8));
    ASSERT_TRUE(cp.ok) << cp.message;
    EXPECT_EQ(cp.orders.at(0).N_POL.utf8(), "ООО «Ёлка» №1");

    // Found to be UTF-8, a line that is not is a fault of the file, not a text to guess at.
    const ReadResult broken =
        readExchange("1CClientBankExchange\r\n" + std::string("Кодировка=Windows\r\n") +
                     "СекцияДокумент=Платежное поручение\r\nПолучатель1=" + utf8ToCp1251("Жук") +
                     "\r\nКонецДокумента\r\nКонецФайла\r\n");
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.message, "Строка 4: текст не в кодировке UTF-8");
}

// The file is read as a stream: a line without end, a document without end and a stream without
// end each stop at a stated limit with a message, holding no more than the limit meanwhile.
TEST(BankExchangeFormat, EndlessInputStopsAtItsLimit) {
    auto endless = [](std::string start, std::string repeat) {
        return [start, repeat, at = std::size_t{0}](char* buffer, std::size_t max) mutable {
            for (std::size_t i = 0; i < max; ++i, ++at)
                buffer[i] =
                    at < start.size() ? start[at] : repeat[(at - start.size()) % repeat.size()];
            return static_cast<long>(max);
        };
    };
    const std::string head = utf8ToCp1251("1CClientBankExchange\r\n");
    const std::string document = utf8ToCp1251("СекцияДокумент=Платежное поручение\r\n");
    {
        ExchangeStream in(endless(head, std::string(1, '\0')));
        RewRecord r;
        EXPECT_FALSE(in.next(r));
        EXPECT_EQ(in.result().message, "Строка 2: строка длиннее 65536 байт");
    }
    {
        ExchangeStream in(endless(head + document, utf8ToCp1251("Ключ=значение\r\n")));
        RewRecord r;
        EXPECT_FALSE(in.next(r));
        EXPECT_EQ(in.result().message.rfind("Строка ", 0), 0u);
        EXPECT_NE(in.result().message.find("документ со строки 2 длиннее 1048576 байт"),
                  std::string::npos)
            << in.result().message;
    }
    {
        const std::string order =
            document + utf8ToCp1251("Номер=1\r\nСумма=5.00\r\nКонецДокумента\r\n");
        ExchangeStream in(endless(head, order), 4 << 20);
        RewRecord r;
        std::size_t orders = 0;
        while (in.next(r)) ++orders;
        EXPECT_GT(orders, 10000u);
        EXPECT_FALSE(in.result().ok);
        EXPECT_NE(in.result().message.find("файл длиннее 4 МБ: чтение остановлено"),
                  std::string::npos)
            << in.result().message;
    }
}

}  // namespace
}  // namespace pordex::exchange
