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

bool enterFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return true;
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (!ec) return true;
    std::fprintf(stderr, "pordex-import: folder %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
}

int runEd807Import(const std::vector<std::string>& args) {
    std::filesystem::path folder, xml, bl2;
    bool ifEmpty = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (takeFolderOption(args, i, folder)) continue;
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--ed807" && hasValue) {
            xml = args[++i];
        } else if (args[i] == "--bl2" && hasValue) {
            bl2 = args[++i];
        } else if (args[i] == "--if-empty") {
            ifEmpty = true;
        } else {
            std::fprintf(stderr,
                         "pordex-import: %s: not understood with --ed807\n"
                         "Usage: pordex-import [--dir FOLDER] --ed807 XMLFILE [--bl2 LISTFILE] "
                         "[--if-empty]\n",
                         args[i].c_str());
            return 2;
        }
    }
    // Files named on the command line are taken relative to where the tool was started.
    const std::filesystem::path started = std::filesystem::current_path();
    std::string bl2Text;
    if (!bl2.empty()) {
        std::ifstream in(started / bl2, std::ios::binary);
        bl2Text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            std::fprintf(stderr, "pordex-import: %s cannot be read\n", bl2.c_str());
            return 1;
        }
        if (bl2Text.empty()) {
            std::fprintf(stderr, "pordex-import: %s holds no balance accounts\n", bl2.c_str());
            return 1;
        }
    }
    if (!enterFolder(folder)) return 1;
    if (ifEmpty) {
        // A working folder whose directory was loaded before keeps it.
        files::RecordFile bik(bikFile());
        if (bik.open() && bik.count() > 0) return 0;
    }
    Ed807LoadOptions options;
    options.bl2List = bl2Text;
    const Ed807LoadResult r = loadEd807File(started / xml, options);
    if (!r.ok) {
        std::fprintf(stderr, "pordex-import: %s\n", r.message.c_str());
        return 1;
    }
    std::printf("%s\n", summaryText(r.summary).c_str());
    return 0;
}

}  // namespace pordex::exchange
