#include "lists/list_choices.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/window_thread.h"
#include "orders_ui/update_rew_fixture.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex {
namespace {

class RecipientNumberTest : public ::testing::Test {
  protected:
    void store(const std::vector<SHORT>& numbers) {
        std::vector<PolRecord> records;
        for (SHORT n : numbers) records.push_back(test::recipient(n, "4070281000000000000"));
        test::storeRecords(records);
    }

    test::TempWorkdir dir_;
    test::KeptMessages messages_;
    WindowThread thread_;
};

// The count plus 1 while it is free; after deletions that left it in use, one past the highest.
TEST_F(RecipientNumberTest, ProposalIsTheCountPlusOneUnlessThatIsTaken) {
    const struct {
        std::vector<SHORT> stored;
        SHORT proposed;
    } cases[] = {
        {{}, 1},        {{1, 2, 3}, 4}, {{1, 2, 5}, 4},  // 3 and 4 free: the count decides
        {{2, 3}, 4},                                     // 1 deleted from 1, 2, 3: 3 is taken
        {{5}, 2},                                        //
        {{2}, 3},                                        // 2 is taken, the highest is 2
        {{0, 1}, 3},     // a recipient numbered 0 counts, but is no number in use
        {{0, 0, 3}, 4},  // count 3 + 1 = 4 is free
        {{7, 1, 4}, 8},  // stored out of order: 4 is taken, the highest is 7
    };
    for (const auto& c : cases) {
        test::TempWorkdir dir;
        WindowThread thread;
        store(c.stored);
        thread.dct.Relate.POL.open();
        PolRecord& typed = thread.dct.POL;
        typed = test::recipient(0, "40702810000000000999", "Набранное имя");
        EXPECT_EQ(lists::proposedRecipientNumber(thread.dct.Access.POL), c.proposed)
            << ::testing::PrintToString(c.stored);
        // What the user typed in the form is not touched.
        EXPECT_EQ(typed.N_POL.utf8(), "Набранное имя");
        EXPECT_EQ(SHORT{typed.NOMER}, 0);
        thread.dct.Relate.POL.close();
    }
}

TEST_F(RecipientNumberTest, AFileThatCannotBeReadOffersNothing) {
    // A folder where the file should be: the open fails and is reported.
    std::filesystem::create_directories("DATA/Pol.dat");
    thread_.dct.Relate.POL.open();
    EXPECT_EQ(lists::proposedRecipientNumber(thread_.dct.Access.POL), 0);
    EXPECT_FALSE(messages_.titles().empty());
    thread_.dct.Relate.POL.close();
}

}  // namespace
}  // namespace pordex
