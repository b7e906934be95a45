#include "platform/runtime/result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pordex {
namespace {

Result<int> half(int n) {
    if (n % 2) return Reason{"Ошибка", "нечетное число"};
    return n / 2;
}

TEST(Result, HoldsTheValueOrTheReasonNeverBoth) {
    const Result<int> ok = half(8);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value(), 4);
    EXPECT_TRUE(ok == 4);
    EXPECT_TRUE(ok.reason().text.empty());

    const Result<int> odd = half(7);
    ASSERT_FALSE(odd.ok());
    EXPECT_FALSE(odd == 0);  // a failure equals no value
    EXPECT_EQ(odd.valueOr(-1), -1);
    EXPECT_EQ(odd.reason().title, "Ошибка");
    EXPECT_EQ(odd.reason().text, "нечетное число");
}

TEST(Result, AValueThatIsAlsoTestableIsNotMistakenForSuccess) {
    // A miss (false) is a success; only a reason makes a failure.
    const Result<bool> miss = false;
    EXPECT_TRUE(miss.ok());
    EXPECT_TRUE(miss == false);
    const Result<std::string> empty = std::string();
    EXPECT_TRUE(empty.ok());
    Result<std::vector<int>> moved = std::vector<int>{1, 2, 3};
    EXPECT_EQ(std::move(moved).value().size(), 3u);
}

TEST(Result, VoidAndWhatAFailureLeavesToShow) {
    const Result<void> done;
    EXPECT_TRUE(done.ok());
    const struct {
        Reason reason;
        bool toShow;
    } cases[] = {
        {Reason{"Заголовок", "Текст"}, true},
        {silentFailure(), false},                     // held back, stopped: nothing to say
        {Reason{"Заголовок", "Текст", true}, false},  // already up (a fatal message)
    };
    for (const auto& c : cases) {
        const Result<void> failed = c.reason;
        EXPECT_FALSE(failed.ok());
        EXPECT_FALSE(failed);
        EXPECT_EQ(failed.reason().toShow(), c.toShow) << c.reason.text;
    }
}

}  // namespace
}  // namespace pordex
