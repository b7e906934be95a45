// pordex-export: sends the journal's payment orders to the bank as a 1CClientBankExchange file,
// and reads such a file back.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_layouts.h"
#include "exchange/bank_exchange_export.h"
#include "exchange/bank_exchange_file.h"
#include "exchange/bank_exchange_format.h"
#include "exchange/ed807_import.h"
#include "platform/files/record_file.h"
#include "platform/runtime/picture.h"
#include "tools/store_option.h"

namespace {

namespace ex = pordex::exchange;

const char* const kUsage =
    "Usage:\n"
    "  pordex-export --from DD.MM.YYYY --to DD.MM.YYYY [--account N] [--dir HOME] FILE\n"
    "  pordex-export --read FILE [--load] [--dir HOME]\n"
    "  (either with --server URL: the journal on the server, postgresql://user@host:5432/db;\n"
    "  without it the variable PORDEX_SERVER names the server, else HOME's files are used)\n"
    "\n"
    "Writes the payment orders of the journal HOME/DATA/Rew.dat (HOME: default the current\n"
    "folder) dated from..to, from the payer's account N or from every account, into FILE in\n"
    "the bank clients' exchange format 1CClientBankExchange 1.03. Each order is checked first\n"
    "(the journal is not changed); orders that fail are left out and listed.\n"
    "Exit status: 0 every order of the range written, 1 some failed their checks, 2 an error.\n"
    "\n"
    "--read prints the orders of an exchange file; with --load it adds them to the journal,\n"
    "all or nothing. A folder or a device is refused; a stream stops at 1024 MB.\n";

std::optional<pordex::LONG> date(const std::string& text) {
    static const pordex::Picture d6 = *pordex::Picture::parse("d6");
    const auto v = pordex::parseValue(d6, text);
    if (!v || *v == 0) return std::nullopt;
    return static_cast<pordex::LONG>(*v);
}

void printOrder(const pordex::RewRecord& r) {
    for (const auto& [key, value] : ex::orderFields(r))
        std::printf("%s=%s\n", std::string(key).c_str(), value.c_str());
    std::printf("\n");
}

bool enterFolder(const std::filesystem::path& folder) {
    return ex::enterFolder(folder, "pordex-export: папка");
}

int readBack(const std::filesystem::path& file, bool load, const std::filesystem::path& folder) {
    auto failed = [&file](const std::string& message) {
        std::fprintf(stderr, "pordex-export: %s: %s\n", file.c_str(), message.c_str());
        return 2;
    };
    if (const std::string refused = ex::refusedInput(file); !refused.empty())
        return failed(refused);
    if (!load) {
        // Printed as read: the file may be larger than memory, or a stream without end.
        const ex::ReadResult r = ex::readExchangeFile(file, [](const pordex::RewRecord& order) {
            printOrder(order);
            return true;
        });
        if (!r.ok) return failed(r.message);
        std::printf("Документов: %zu\n", r.count);
        return 0;
    }
    if (!enterFolder(folder)) return 2;
    pordex::files::RecordFile rew(pordex::rewFile());
    bool written = false;
    const ex::ReadResult r = pordex::files::okOrReport(rew.open(), rew)
                                 ? ex::loadExchangeFile(file, rew, written)
                                 : ex::ReadResult{};
    if (!r.ok && !r.message.empty()) return failed(r.message);
    if (!written) {
        std::fprintf(stderr, "pordex-export: журнал %s не записан\n",
                     std::string(pordex::rewFile().path).c_str());
        return 2;
    }
    std::printf("В журнал добавлено: %zu\n", r.count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    pordex::requireLayouts();
    // A fatal file error has been shown on stderr; it ends the tool as an error.
    pordex::files::globalErrors().setEndProgram([] { std::exit(2); });
    // Past a file-size limit a write fails with a message instead of the signal ending the tool
    // with its temporary file left behind; an interrupt removes that file before it ends.
    std::signal(SIGXFSZ, SIG_IGN);
    ex::AtomicFile::removeOnSignals({SIGINT, SIGTERM, SIGHUP});
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!pordex::tools::takeStoreOption(args, "pordex-export")) return 2;
    ex::ExportRequest request;
    std::filesystem::path folder, file, readFile;
    bool load = false;
    std::string fromText, toText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--from" && hasValue) {
            fromText = args[++i];
        } else if (a == "--to" && hasValue) {
            toText = args[++i];
        } else if (a == "--account" && hasValue) {
            request.account = args[++i];
        } else if (ex::takeFolderOption(args, i, folder)) {
            continue;
        } else if (a == "--read" && hasValue) {
            readFile = args[++i];
        } else if (a == "--load") {
            load = true;
        } else if (a.rfind("--", 0) == 0 || !file.empty()) {
            std::fprintf(stderr, "pordex-export: лишний аргумент %s\n\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            file = a;
        }
    }
    // Files named on the command line are taken from where the tool was started.
    const std::filesystem::path started = std::filesystem::current_path();
    if (!readFile.empty()) return readBack(started / readFile, load, folder);

    if (file.empty() || fromText.empty() || toText.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto from = date(fromText), to = date(toText);
    if (!from || !to) {
        std::fprintf(stderr, "pordex-export: неверная дата %s\n",
                     (!from ? fromText : toText).c_str());
        return 2;
    }
    request.from = *from;
    request.to = *to;
    request.file = started / file;
    if (!enterFolder(folder)) return 2;

    pordex::Dictionary dct;
    const ex::ExportResult result = ex::exportJournal(dct, request);
    for (const std::string& line : result.failureLines()) std::printf("%s\n", line.c_str());
    if (result.status == ex::ExportResult::Status::Written)
        std::printf("%s\n", result.summary().c_str());
    else
        std::fprintf(stderr, "pordex-export: %s\n", result.summary().c_str());
    return result.exitStatus();
}
