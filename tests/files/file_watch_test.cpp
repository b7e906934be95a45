#include "platform/files/file_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_workdir.h"

namespace pordex {
namespace {

// A write to any watched file is told once; a file that is gone leaves the watch telling
// "changed" at every look from then on, as no more notices can come for it.
TEST(FileWatch, TellsEachWriteOnceAndEveryLookAfterAFileIsGone) {
    test::TempWorkdir dir;
    std::ofstream("a.dat") << "a";
    std::ofstream("b.dat") << "b";
    files::FileWatch watch;
    ASSERT_TRUE(watch.add("a.dat"));
    ASSERT_TRUE(watch.add("b.dat"));
    EXPECT_FALSE(watch.add("missing.dat"));
    EXPECT_FALSE(watch.changed());

    std::ofstream("b.dat", std::ios::app) << "b";
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());
    std::ifstream("a.dat").get();  // reading is no change
    EXPECT_FALSE(watch.changed());

    std::filesystem::remove("a.dat");
    EXPECT_TRUE(watch.changed());
    EXPECT_TRUE(watch.changed());
}

}  // namespace
}  // namespace pordex
