#include "exchange/ed807_import.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/file_layouts.h"
#include "exchange/ed807_load.h"
#include "platform/files/record_file.h"

namespace pordex::exchange {

bool isEd807Import(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--ed807") != args.end();
}

bool takeFolderOption(const std::vector<std::string>& args, std::size_t& i,
                      std::filesystem::path& folder) {
    if (args[i] != "--dir" || i + 1 >= args.size()) return false;
    folder = args[++i];
    return true;
}

bool enterFolder(const std::filesystem::path& folder, std::string_view prefix) {
    if (folder.empty()) return true;
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (!ec) return true;
    std::fprintf(stderr, "%.*s %s: %s\n", static_cast<int>(prefix.size()), prefix.data(),
                 folder.c_str(), ec.message().c_str());
    return false;
}

namespace {

// The largest list of balance accounts taken: the real one is a few kilobytes.
constexpr std::size_t kListMaxBytes = 1 << 20;

// Reads a list file whole, within kListMaxBytes. 0, or the exit status with `message` set: 2 for
// a folder or a device, 1 for anything else.
int readListFile(const std::filesystem::path& path, std::string& text, std::string& message) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && (std::filesystem::is_directory(status) ||
                (!std::filesystem::is_regular_file(status) &&
                 status.type() != std::filesystem::file_type::fifo))) {
        message = path.string() +
                  (std::filesystem::is_directory(status) ? " - папка, а не список балансовых счетов"
                                                         : " - устройство, а не список балансовых "
                                                           "счетов") +
                  "; ничего не загружено.";
        return 2;
    }
    if (!in) {
        message = "Файл " + path.string() + " не удается прочитать; ничего не загружено.";
        return 1;
    }
    char block[4096];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kListMaxBytes) {
            message = "Файл " + path.string() + " длиннее " + std::to_string(kListMaxBytes >> 20) +
                      " МБ: это не список балансовых счетов; ничего не загружено.";
            return 1;
        }
    }
    if (in.bad()) {
        message = "Ошибка чтения файла " + path.string() + "; ничего не загружено.";
        return 1;
    }
    if (text.empty()) {
        message = "Файл " + path.string() + " не содержит балансовых счетов; ничего не загружено.";
        return 1;
    }
    return 0;
}

}  // namespace

int runEd807Import(const std::vector<std::string>& args) {
    std::filesystem::path folder, xml, bl2;
    bool ifEmpty = false, force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (takeFolderOption(args, i, folder)) continue;
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--ed807" && hasValue) {
            xml = args[++i];
        } else if (args[i] == "--bl2" && hasValue) {
            bl2 = args[++i];
        } else if (args[i] == "--if-empty") {
            ifEmpty = true;
        } else if (args[i] == "--force") {
            force = true;
        } else {
            std::fprintf(stderr,
                         "pordex-import: %s: not understood with --ed807\n"
                         "Usage: pordex-import [--dir FOLDER] --ed807 XMLFILE [--bl2 LISTFILE] "
                         "[--if-empty] [--force]\n",
                         args[i].c_str());
            return 2;
        }
    }
    // Files named on the command line are taken relative to where the tool was started.
    const std::filesystem::path started = std::filesystem::current_path();
    std::string bl2Text;
    if (!bl2.empty()) {
        std::string message;
        const int status = readListFile(started / bl2, bl2Text, message);
        if (status != 0) {
            std::fprintf(stderr, "pordex-import: %s\n", message.c_str());
            return status;
        }
    }
    if (!enterFolder(folder)) return 1;
    if (ifEmpty) {
        // A working folder whose directory was loaded before keeps it.
        files::RecordFile bik(bikFile());
        if (files::okOrReport(bik.open(), bik)) {
            const Result<std::int64_t> held = bik.count();
            if (files::okOrReport(held, bik) && held.value() > 0) return 0;
        }
    }
    Ed807LoadOptions options;
    options.bl2List = bl2Text;
    options.allowOlder = force;
    const Ed807LoadResult r = loadEd807File(started / xml, options);
    if (!r.ok) {
        std::fprintf(stderr, "pordex-import: %s%s\n", r.message.c_str(),
                     r.older ? " Загрузить его все же: --force." : "");
        return r.notAFile ? 2 : 1;
    }
    std::printf("%s\n", summaryText(r.summary).c_str());
    return 0;
}

}  // namespace pordex::exchange
