#include "platform/files/store_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pordex::files {
namespace {

// Sets PORDEX_SERVER (or removes it) for one test and puts back what was there.
class ServerVariable {
  public:
    explicit ServerVariable(const char* value) {
        if (const char* old = std::getenv(kServerVariable)) old_ = old;
        if (value)
            ::setenv(kServerVariable, value, 1);
        else
            ::unsetenv(kServerVariable);
    }
    ~ServerVariable() {
        if (old_)
            ::setenv(kServerVariable, old_->c_str(), 1);
        else
            ::unsetenv(kServerVariable);
    }

  private:
    std::optional<std::string> old_;
};

TEST(StoreChoice, CommandLineThenEnvironmentThenSettings) {
    struct Case {
        const char* option;
        const char* env;  // nullptr: unset
        const char* settings;
        const char* chosen;
    };
    const Case cases[] = {
        {"", nullptr, "", ""},
        {"", nullptr, "postgresql://ini@a/p", "postgresql://ini@a/p"},
        {"", "postgresql://env@b/p", "postgresql://ini@a/p", "postgresql://env@b/p"},
        {"postgresql://cli@c/p", "postgresql://env@b/p", "postgresql://ini@a/p",
         "postgresql://cli@c/p"},
        // A blank variable does not hide the settings; blanks around a value are not part of it.
        {"", "  ", " postgresql://ini@a/p ", "postgresql://ini@a/p"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        ServerVariable env(c.env);
        const Store s = chooseStore(c.option, c.settings);
        EXPECT_EQ(s.server, c.chosen)
            << c.option << " | " << (c.env ? c.env : "unset") << " | " << c.settings;
        EXPECT_EQ(s.onServer(), *c.chosen != '\0');
    }
}

TEST(StoreChoice, NameShowsServerWithoutUserOrPassword) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"postgresql://buh@db.office:5432/pordex", "db.office:5432/pordex"},
        {"postgresql://buh:s3cret@db.office/pordex", "db.office:5432/pordex"},
        {"postgres://u:p%40ss@10.0.0.5:6543/journal?sslmode=require", "10.0.0.5:6543/journal"},
        {"postgresql://[::1]:5433/pordex", "[::1]:5433/pordex"},
        {"postgresql:///pordex", "localhost:5432/pordex"},
        {"host=db.office port=5433 dbname=pordex user=buh password='a b'", "db.office:5433/pordex"},
        {"dbname=pordex password=x", "localhost:5432/pordex"},
    };
    for (const auto& [server, name] : cases) {
        EXPECT_EQ(storeName(Store{server}), name) << server;
        EXPECT_EQ(storeName(Store{server}).find("s3cret"), std::string::npos);
    }
}

TEST(StoreChoice, OnlyConnectionStringsAreTaken) {
    for (const char* good : {"postgresql://u@h/d", "postgres://h", "host=h dbname=d"})
        EXPECT_EQ(connectionStringProblem(good), "") << good;
    for (const char* bad : {"", "   ", "http://h/d", "db.office", "mysql://u@h/d"})
        EXPECT_NE(connectionStringProblem(bad), "") << bad;
}

}  // namespace
}  // namespace pordex::files
