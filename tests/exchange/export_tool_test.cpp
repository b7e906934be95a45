// pordex-export run as the user runs it: inputs that are not files, loads that refuse what does
// not fit, and a write stopped by a file-size limit.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/file_layouts.h"
#include "exchange/bank_exchange_format.h"
#include "exchange/bank_exchange_orders.h"
#include "platform/files/record_file.h"
#include "platform/runtime/codec.h"
#include "platform/runtime/date.h"
#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;  // the exit status; 128 + the signal when a signal ended it
    std::string out;
    std::string err;
};

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the tool in the current folder; `fileLimit` > 0 sets the file-size limit (ulimit -f).
ToolRun runTool(const std::vector<std::string>& args, rlim_t fileLimit = 0) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open("tool.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("tool.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
        if (fileLimit > 0) {
            const rlimit limit{fileLimit, fileLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
        }
        std::vector<char*> argv;
        std::string tool = PORDEX_EXPORT_TOOL;
        argv.push_back(tool.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(122);
    }
    ToolRun r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = contentOf("tool.out");
    r.err = contentOf("tool.err");
    fs::remove("tool.out");
    fs::remove("tool.err");
    return r;
}

std::int64_t journalCount() {
    files::RecordFile rew(rewFile());
    return rew.open() ? rew.count().valueOr(-1) : -1;
}

class ExportToolTest : public ::testing::Test {
  protected:
    test::TempWorkdir work;
};

// A folder or a device is no exchange file: a message and status 2, never a crash or a read
// without end.
TEST_F(ExportToolTest, AFolderOrADeviceIsRefusedWithStatus2) {
    fs::create_directory("folder");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--read", "folder"}, "это папка"},
        {{"--read", "folder", "--load"}, "это папка"},
        {{"--read", "/dev/zero"}, "это устройство"},
        {{"--read", "/dev/zero", "--load"}, "это устройство"},
        {{"--read", "missing.txt"}, "не открывается"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + (c.args.size() > 2 ? " --load" : ""));
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(journalCount(), 0);
}

// A file with one value too long for its field loads nothing, however many orders before it fit;
// the message names the line and the key. A good file loads whole, batch after batch.
TEST_F(ExportToolTest, ALoadIsAllOrNothing) {
    std::string good = headerText({DATE(1, 1, 2026), DATE(1, 31, 2026), DATE(2, 1, 2026), 0, {}});
    for (int i = 1; i <= 3000; ++i)
        good += documentText(test::goodOrder(i % 99999 + 1, DATE(1, 15, 2026)));
    std::ofstream("bad.txt", std::ios::binary)
        << good +
               utf8ToCp1251(
                   "СекцияДокумент=Платежное поручение\r\nНомер=123456789\r\n"
                   "КонецДокумента\r\n") +
               endText();
    std::ofstream("good.txt", std::ios::binary) << good + endText();
    const int badLine = static_cast<int>(std::count(good.begin(), good.end(), '\n')) + 2;

    const ToolRun bad = runTool({"--read", "bad.txt", "--load"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("Строка " + std::to_string(badLine) +
                           ": Номер=123456789 - длиннее поля (5 знаков)"),
              std::string::npos)
        << bad.err;
    EXPECT_EQ(journalCount(), 0);

    const ToolRun loaded = runTool({"--read", "good.txt", "--load"});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, "В журнал добавлено: 3000\n");
    EXPECT_EQ(journalCount(), 3000);

    const ToolRun printed = runTool({"--read", "good.txt"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find("Документов: 3000\n"), std::string::npos);
}

// Under a file-size limit the write fails with a message instead of the signal ending the tool,
// and neither the temporary file nor a part of the file is left.
TEST_F(ExportToolTest, AFileSizeLimitLeavesNoTemporaryFile) {
    test::storeBankReferences();
    std::vector<RewRecord> journal;
    for (int i = 1; i <= 200; ++i) journal.push_back(test::goodOrder(i, DATE(12, 10, 2026)));
    test::storeRecords(journal);
    const auto before = [] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> files = before();
    const ToolRun r =
        runTool({"--from", "01.12.2026", "--to", "31.12.2026", "1c_to_kl.txt"}, 65536);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("файл больше допустимого размера"), std::string::npos) << r.err;
    EXPECT_EQ(before(), files);
}

}  // namespace
}  // namespace pordex::exchange
