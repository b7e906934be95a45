// pordex-import moving a working folder onto a server and back, run as the user runs it.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/file_layouts.h"
#include "data/records.h"
#include "platform/files/record_file.h"
#include "support/pg_cluster.h"
#include "support/sample_orders.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out, err;
};

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs pordex-import in the current folder with PORDEX_SERVER as `env` (unset when empty).
ToolRun importTool(const std::vector<std::string>& args, const std::string& env = {}) {
    const fs::path out = fs::current_path() / "tool.out", err = fs::current_path() / "tool.err";
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(120);
        if (env.empty())
            ::unsetenv(files::kServerVariable);
        else
            ::setenv(files::kServerVariable, env.c_str(), 1);
        std::vector<std::string> copy = args;
        std::string tool = PORDEX_IMPORT_TOOL;
        std::vector<char*> argv{tool.data()};
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(122);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ToolRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = contentOf(out);
    r.err = contentOf(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

// Every data file of the folder `home` as the tool exports it, byte for byte, by label.
std::vector<std::pair<std::string, std::string>> exports(const fs::path& home,
                                                         const std::string& server = {}) {
    std::vector<std::pair<std::string, std::string>> all;
    for (const files::FileDesc* d : allFiles()) {
        const std::string label(d->label);
        const fs::path flat = fs::current_path() / ("export." + label);
        std::vector<std::string> args{"--dir", home.string(), "--export", label, flat.string()};
        if (!server.empty()) args.insert(args.begin(), {"--server", server});
        const ToolRun r = importTool(args);
        EXPECT_EQ(r.status, 0) << label << ": " << r.err;
        all.emplace_back(label, contentOf(flat));
        fs::remove(flat);
    }
    return all;
}

class FolderTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = test::freshPgDatabase();
        if (server.empty()) GTEST_SKIP() << test::PgCluster::instance().failure();
    }

    // A working folder with something in every file: the shipped directory, the standard
    // recipients and VO codes, payers, the print file, and orders with Cyrillic texts.
    void fillFolder(const fs::path& home) {
        fs::create_directories(home / "DATA");
        const std::string dir = home.string();
        ASSERT_EQ(importTool({"--dir", dir, "--ed807",
                              PORDEX_SOURCE_DIR "/resources/ed807/20220630_ED807_full.xml"})
                      .status,
                  0);
        ASSERT_EQ(importTool({"--dir", dir, "--standard-recipients"}).status, 0);
        ASSERT_EQ(importTool({"--dir", dir, "--vo-codes"}).status, 0);
        const fs::path flat = fs::current_path() / "prp.flat";
        std::ofstream(flat) << ' ';
        ASSERT_EQ(importTool({"--dir", dir, "PRP=" + flat.string()}).status, 0);
        fs::remove(flat);

        const fs::path back = fs::current_path();
        fs::current_path(home);
        files::RecordFile rew(rewFile(), files::Store{}), kbp(kbpFile(), files::Store{});
        ASSERT_TRUE(rew.open() && kbp.open());
        std::vector<RewRecord> orders;
        for (int i = 0; i < 2500; ++i) {
            RewRecord r = test::sampleOrder(i, 80000 + i % 40);
            r.SUMMA = 100.25 + i;
            r.N_POL = i % 2 ? "ООО «Ромашка»" : "ИП Ёлкин Пётр";
            r.NAME = "Оплата по счету № " + std::to_string(i);
            orders.push_back(r);
        }
        ASSERT_TRUE(rew.insertAll(orders.data(), orders.size()));
        for (int i = 1; i <= 3; ++i) {
            KbpRecord k{};
            k.NOMER = static_cast<SHORT>(i);
            k.N_PLA = "Плательщик " + std::to_string(i);
            k.N_SC_A = "4070281050000000000" + std::to_string(i);
            ASSERT_TRUE(kbp.insert(&k));
        }
        fs::current_path(back);
    }

    test::TempWorkdir work;
    std::string server;
};

TEST_F(FolderTransferTest, ARoundTripLeavesEveryFileAsItWas) {
    const fs::path office = work.path() / "office", back = work.path() / "back";
    fillFolder(office);
    const auto before = exports(office);
    for (const auto& [label, bytes] : before) EXPECT_FALSE(bytes.empty()) << label;

    ToolRun r = importTool({"--server", server, "--from-dir", office.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("DATA/Rew.dat: 2500 records copied to 127.0.0.1:"), std::string::npos)
        << r.out;
    // The server holds each file as the folder did; the tools read it there with --server.
    EXPECT_EQ(exports(office, server), before);

    // Back into a new folder, the server named by the environment this time; twice, since a
    // copy replaces what the folder held rather than adding to it.
    fs::create_directories(back);
    for (int i = 0; i < 2; ++i) {
        r = importTool({"--to-dir", back.string()}, server);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(exports(back), before);

    // Moving the office again replaces the server's tables, nothing doubled.
    r = importTool({"--server", server, "--from-dir", back.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(exports(back, server), before);
}

TEST_F(FolderTransferTest, WrongFolderOrServerIsToldAndNothingCopied) {
    const fs::path office = work.path() / "office";
    fillFolder(office);
    // An unused port on the loopback: nothing listens there.
    const std::string away = "postgresql://buh@127.0.0.1:1/pordex";
    struct Case {
        std::vector<std::string> args;
        std::string env;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {{"--server", server, "--from-dir", (work.path() / "nowhere").string()},
         "",
         2,
         "папка " + (work.path() / "nowhere").string() + " не найдена"},
        {{"--from-dir", office.string()}, "", 2, "не указан сервер"},
        {{"--server", "http://db.office/pordex", "--from-dir", office.string()},
         "",
         2,
         "не строка подключения к PostgreSQL"},
        {{"--server", away, "--from-dir", office.string()}, "", 1, "127.0.0.1:1/pordex"},
        {{"--to-dir", office.string()}, away, 1, "127.0.0.1:1/pordex"},
    };
    const auto before = exports(office);
    for (const Case& c : cases) {
        const ToolRun r = importTool(c.args, c.env);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(exports(office), before);
    // The database the failed commands named was never touched.
    fs::create_directories(work.path() / "empty");
    EXPECT_EQ(exports(work.path() / "empty", server)[0].second, "");
}

}  // namespace
}  // namespace pordex::exchange
