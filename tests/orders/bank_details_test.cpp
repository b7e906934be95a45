#include <gtest/gtest.h>

#include <set>
#include <string>

#include "orders/bank_details.h"
#include "platform/runtime/codec.h"

namespace pordex {
namespace {

TEST(BankDetails, Inn) {
    const struct {
        const char* inn;
        InnFault payer;
        InnFault recipient;
    } cases[] = {
        // Real organisations' and an entrepreneur's INNs.
        {"7707083893", InnFault::None, InnFault::None},
        {"7727406020", InnFault::None, InnFault::None},
        {"500100732259", InnFault::None, InnFault::None},
        {" 7707083893 ", InnFault::None, InnFault::None},
        // One digit off: the check digit of the 10-digit INN, either of the 12-digit one's.
        {"5001007328", InnFault::ControlDigits, InnFault::ControlDigits},
        {"7707083894", InnFault::ControlDigits, InnFault::ControlDigits},
        {"500100732250", InnFault::ControlDigits, InnFault::ControlDigits},
        {"500100732209", InnFault::ControlDigits, InnFault::ControlDigits},
        {"1234567890", InnFault::ControlDigits, InnFault::ControlDigits},
        // Check digits right, but no region 00.
        {"0012345673", InnFault::Form, InnFault::Form},
        {"001234567887", InnFault::Form, InnFault::Form},
        // Only a recipient may have no INN or a foreign organisation's KIO.
        {"0", InnFault::Form, InnFault::None},
        {"12345", InnFault::Form, InnFault::None},
        {"00", InnFault::Form, InnFault::Form},
        {"1234", InnFault::Form, InnFault::Form},
        {"123456", InnFault::Form, InnFault::Form},
        {"77070838931", InnFault::Form, InnFault::Form},
        {"ИНН", InnFault::Form, InnFault::Form},
        {"7707 083893", InnFault::Form, InnFault::Form},
        {"770708389O", InnFault::Form, InnFault::Form},
        {"", InnFault::Form, InnFault::Form},
    };
    for (const auto& c : cases) {
        const std::string inn = utf8ToCp1251(c.inn);
        EXPECT_EQ(innFault(inn, InnHolder::Payer), c.payer) << c.inn;
        EXPECT_EQ(innFault(inn, InnHolder::Recipient), c.recipient) << c.inn;
    }
}

TEST(BankDetails, Kpp) {
    const struct {
        const char* kpp;
        const char* inn;
        KppFault fault;
    } cases[] = {
        {"", "7707083893", KppFault::None},
        {"0", "7707083893", KppFault::None},
        {"773601001", "7707083893", KppFault::None},
        {"7736AB001", "7707083893", KppFault::None},
        {"77361Z001", "7707083893", KppFault::None},
        {" 773601001 ", "7707083893", KppFault::None},
        {"77360100", "7707083893", KppFault::Form},    // eight digits
        {"7736010010", "7707083893", KppFault::Form},  // ten
        {"003601001", "7707083893", KppFault::Form},   // no tax office 00..
        {"7736ab001", "7707083893", KppFault::Form},   // capital Latin letters only
        {"7736АБ001", "7707083893", KppFault::Form},   // and Latin only
        {"773A01001", "7707083893", KppFault::Form},   // a letter among the first four
        {"77360100A", "7707083893", KppFault::Form},   // or the last three
        {"7736 1001", "7707083893", KppFault::Form},
        {"КПП", "7707083893", KppFault::Form},
        // An individual entrepreneur has no KPP.
        {"", "500100732259", KppFault::None},
        {"0", "500100732259", KppFault::None},
        {"500101001", "500100732259", KppFault::Individual},
        {"5001", "500100732259", KppFault::Individual},
        // An INN that is no INN does not make the KPP an individual's.
        {"773601001", "50010073225X", KppFault::None},
        {"773601001", "", KppFault::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kppFault(utf8ToCp1251(c.kpp), c.inn), c.fault) << c.kpp << " " << c.inn;
}

TEST(BankDetails, KbkAndOktmo) {
    const struct {
        const char* text;
        bool kbk;
        bool oktmo;
    } cases[] = {
        {"18210102010011000110", true, false},
        {" 18210102010011000110", true, false},
        {"00000000000000000001", true, false},
        {"00000000000000000000", false, false},
        {"1821010201001100011", false, false},    // 19 digits
        {"182101020100110001100", false, false},  // 21
        {"1821010201001100011A", false, false},
        {"0", false, true},
        {"45382000", false, true},
        {"45382000001", false, true},
        {"00000000", false, false},
        {"00000000000", false, false},
        {"4538200", false, false},     // 7 digits
        {"453820001", false, false},   // 9
        {"4538200012", false, false},  // 10
        {"4538200O", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kbkValid(c.text), c.kbk) << c.text;
        EXPECT_EQ(oktmoValid(c.text), c.oktmo) << c.text;
    }
}

// Every step says which field failed in its own words, and fits the form's message line.
TEST(BankDetails, EveryStepHasItsOwnMessageNamingItsField) {
    std::set<std::string_view> messages;
    for (const BankClientStep& step : bankClientSteps()) {
        EXPECT_TRUE(messages.insert(step.message).second) << step.message;
        EXPECT_LE(utf8ToCp1251(step.message).size(), 50u) << step.message;
        const bool names = step.message.find("ИНН") == 0 || step.message.find("КПП") == 0 ||
                           step.message.find("КБК") == 0 || step.message.find("ОКТМО") == 0;
        EXPECT_TRUE(names) << step.message;
        EXPECT_EQ(step.focus.substr(0, 5), "?REW:") << step.focus;
    }
}

}  // namespace
}  // namespace pordex
