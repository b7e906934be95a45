// Directory loads killed at random moments: the old directory or the new one stands whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "data/directory_files.h"
#include "data/file_layouts.h"
#include "exchange/bl2_list.h"
#include "platform/files/record_file.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(PORDEX_SOURCE_DIR) / "resources/ed807/20220630_ED807_full.xml";

// What a reader finds: the number of records of each of the directory's files, and its date.
using Fingerprint =
    std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, LONG>;

std::int64_t count(const files::FileDesc& desc) {
    files::RecordFile f(desc);
    return f.open() ? f.count().valueOr(-1) : -1;
}

Fingerprint fingerprint() {
    files::RecordFile edd(eddFile());
    LONG day = -1;
    std::vector<files::Row> rows;
    if (edd.open() &&
        edd.read(files::Order::file(), files::Position::first(), files::Direction::Forward, 1,
                 rows) &&
        !rows.empty()) {
        EddRecord r;
        std::memcpy(&r, rows[0].bytes.data(), sizeof r);
        day = r.BDAY;
    }
    return {count(bikFile()), count(mcoFile()), count(kszFile()),
            count(bl2File()), count(rstFile()), day};
}

// Starts the tool loading `xml` (with the list `bl2`) into the current folder.
pid_t startLoad(const std::filesystem::path& xml, const std::filesystem::path& bl2) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string dir = std::filesystem::current_path().string();
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(3);
        execl(PORDEX_IMPORT_TOOL, PORDEX_IMPORT_TOOL, "--dir", dir.c_str(), "--ed807", xml.c_str(),
              "--bl2", bl2.c_str(), "--force", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A second real directory, derived from the shipped one: a third of its banks gone, a day later,
// with half the list of balance accounts.
void writeDerived(const std::filesystem::path& xml, const std::filesystem::path& bl2) {
    std::ifstream in(kSample, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string open = "<BICDirectoryEntry ";
    std::string out;
    std::size_t at = text.find(open), n = 0;
    out = text.substr(0, at);
    while (at != std::string::npos) {
        std::size_t next = text.find(open, at + 1);
        const std::size_t end = next == std::string::npos ? text.find("</ED807>") : next;
        if (n++ % 3 != 0) out += text.substr(at, end - at);
        if (next == std::string::npos) out += text.substr(end);
        at = next;
    }
    const std::string day = "BusinessDay=\"2022-06-30\"";
    out.replace(out.find(day), day.size(), "BusinessDay=\"2022-07-01\"");
    std::ofstream(xml, std::ios::binary) << out;
    const std::string_view list = shippedBl2List();
    std::ofstream(bl2, std::ios::binary) << list.substr(0, list.find('\n', list.size() / 2) + 1);
}

TEST(Ed807Kill, AKilledLoadLeavesTheOldDirectoryOrTheNewOneWhole) {
    test::TempWorkdir dir;
    const std::filesystem::path a = kSample, derived = dir.path() / "20220701_ED807_full.xml";
    const std::filesystem::path listA = std::filesystem::path(PORDEX_SOURCE_DIR) /
                                        "resources/ed807/Bl2.txt",
                                listB = dir.path() / "Bl2_half.txt";
    writeDerived(derived, listB);

    // Each directory loaded whole once: what a reader must find after each kill.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(finish(startLoad(derived, listB)), 0);
    const auto loadTime = std::chrono::steady_clock::now() - t0;
    const Fingerprint b = fingerprint();
    ASSERT_EQ(finish(startLoad(a, listA)), 0);
    const Fingerprint fa = fingerprint();
    ASSERT_NE(fa, b);
    ASSERT_EQ(std::get<0>(fa), 1725);

    std::mt19937 random(20221);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(loadTime) * 5 / 4;
    int mixes = 0, old = 0, replaced = 0;
    Fingerprint last = fa;
    for (int i = 0; i < 100; ++i) {
        const bool toB = i % 2 == 0;
        const pid_t pid = startLoad(toB ? derived : a, toB ? listB : listA);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<std::int64_t>(0, span.count())(random)));
        kill(pid, SIGKILL);
        finish(pid);
        const Fingerprint now = fingerprint();
        if (now != fa && now != b) {
            ++mixes;
            ADD_FAILURE() << "a mix after kill " << i << ": " << std::get<0>(now) << " banks, "
                          << std::get<1>(now) << " MCO, " << std::get<2>(now) << " closed, "
                          << std::get<3>(now) << " BL2, " << std::get<4>(now) << " restrictions";
        }
        (now == last ? old : replaced) += 1;
        last = now;
    }
    EXPECT_EQ(mixes, 0);
    // The kills fell on both sides of the commit, or the test proves little.
    EXPECT_GT(old, 0);
    EXPECT_GT(replaced, 0);
    std::printf("kills: %d left the old directory, %d the new one, %d mixes\n", old, replaced,
                mixes);
}

}  // namespace
}  // namespace pordex::exchange
