// pordex-import: loads files of fixed-length records (the form in which reference files such as
// the bank directory are supplied) into the program's data files, and writes them back out.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/file_layouts.h"
#include "data/standard_recipients.h"
#include "data/vo_codes.h"
#include "exchange/ed807_import.h"
#include "platform/files/flat_file.h"
#include "tools/folder_transfer.h"
#include "tools/store_option.h"

namespace {

using pordex::files::FileDesc;

const char* const kUsage =
    "Usage:\n"
    "  pordex-import [--dir FOLDER] [--append] [--allow-empty] [LABEL=]FLATFILE...\n"
    "  pordex-import [--dir FOLDER] --export LABEL FLATFILE\n"
    "  pordex-import [--dir FOLDER] --ed807 XMLFILE [--bl2 LISTFILE] [--force]\n"
    "  pordex-import [--dir FOLDER] --standard-recipients\n"
    "  pordex-import [--dir FOLDER] --vo-codes\n"
    "  pordex-import --server URL --from-dir HOME | --to-dir HOME\n"
    "\n"
    "Loads each FLATFILE (fixed-length records, as supplied) into its data file under FOLDER\n"
    "(default: the current folder): DATA/Bik.dat, DATA/Mco.dat, ... or PRP. The data file is\n"
    "named by LABEL (BIK, MCO, KSZ, BL2, PRP, KBP, POL, KNN, REW) or else by the FLATFILE's\n"
    "name (Bik.dat -> BIK). The content is replaced, or added to with --append; a file that\n"
    "does not fit the record length, or a record the keys refuse, loads nothing. An empty\n"
    "FLATFILE loads only with --allow-empty (replacing, it empties the data file).\n"
    "--export writes the data file LABEL to FLATFILE in the same form.\n"
    "--ed807 loads the Bank of Russia's bank directory (BIK, MCO, KSZ) and the list of permitted\n"
    "balance accounts (BL2; the shipped one unless --bl2 names another), all together; a\n"
    "directory older than the one loaded loads only with --force.\n"
    "--standard-recipients gives an empty recipients' list (DATA/Pol.dat) the standard\n"
    "recipients, such as the single tax payment's; a list that holds any stays as it is.\n"
    "--vo-codes gives an empty VO codes' list (DATA/Knn.dat) the Bank of Russia's codes of\n"
    "currency operations shipped with the program; a list that holds any stays as it is.\n"
    "--from-dir copies every data file of the working folder HOME to the server, --to-dir\n"
    "copies every one from the server into HOME; each file is copied whole, replacing what the\n"
    "other end held.\n"
    "--server URL (postgresql://user@host:5432/pordex) works on the server's database instead\n"
    "of the folder's files, in every mode; without it the variable PORDEX_SERVER is used.\n"
    "Exit status: 0 loaded, 1 not loaded, 2 a bad command (a folder or a device as input).\n";

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

const FileDesc* byLabel(const std::string& label) {
    for (const FileDesc* d : pordex::allFiles())
        if (upper(label) == d->label) return d;
    return nullptr;
}

// "Bik.dat" or "bik" names BIK; "PRP" names PRP.
const FileDesc* byFileName(const std::filesystem::path& p) {
    return byLabel(p.stem().string());
}

}  // namespace

int main(int argc, char** argv) {
    pordex::requireLayouts();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!pordex::tools::takeStoreOption(args, "pordex-import")) return 2;
    if (pordex::exchange::isEd807Import(args)) return pordex::exchange::runEd807Import(args);
    std::filesystem::path folder;
    bool append = false, exporting = false, allowEmpty = false;
    std::vector<std::string> files;
    bool standard = false, voCodes = false;
    std::filesystem::path transferHome;
    std::optional<pordex::tools::Transfer> transfer;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (pordex::exchange::takeFolderOption(args, i, folder)) continue;
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (args[i] == "--append") {
            append = true;
        } else if (args[i] == "--allow-empty") {
            allowEmpty = true;
        } else if (args[i] == "--export") {
            exporting = true;
        } else if (args[i] == "--standard-recipients") {
            standard = true;
        } else if (args[i] == "--vo-codes") {
            voCodes = true;
        } else if ((args[i] == "--from-dir" || args[i] == "--to-dir") && i + 1 < args.size()) {
            transfer = args[i] == "--from-dir" ? pordex::tools::Transfer::ToServer
                                               : pordex::tools::Transfer::ToFolder;
            transferHome = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "pordex-import: unknown option %s\n\n%s", args[i].c_str(), kUsage);
            return 2;
        } else {
            files.push_back(args[i]);
        }
    }
    if (transfer) {
        if (standard || voCodes || !files.empty() || exporting || append || !folder.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return pordex::tools::transferFolder(transferHome, pordex::files::defaultStore(),
                                             *transfer);
    }
    if (voCodes) {
        if (standard || !files.empty() || exporting || append) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (!pordex::exchange::enterFolder(folder)) return 1;
        pordex::files::RecordFile knn(pordex::knnFile());
        const pordex::Result<std::size_t> added = pordex::addShippedVoCodes(knn);
        if (!added.ok()) {
            std::fprintf(stderr, "pordex-import: %s\n", added.reason().text.c_str());
            return 1;
        }
        std::printf("%s: %zu VO codes added\n", std::string(knn.desc().path).c_str(),
                    added.value());
        return 0;
    }
    if (standard) {
        if (!files.empty() || exporting || append) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (!pordex::exchange::enterFolder(folder)) return 1;
        pordex::files::RecordFile pol(pordex::polFile());
        const pordex::Result<std::size_t> added = pordex::addStandardRecipients(pol);
        if (!added.ok()) {
            std::fprintf(stderr, "pordex-import: %s\n", added.reason().text.c_str());
            return 1;
        }
        std::printf("%s: %zu standard recipients added\n", std::string(pol.desc().path).c_str(),
                    added.value());
        return 0;
    }
    if (files.empty() || (exporting && (files.size() != 2 || append))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Flat file paths are taken relative to where the tool was started.
    const std::filesystem::path started = std::filesystem::current_path();
    if (!pordex::exchange::enterFolder(folder)) return 1;

    if (exporting) {
        const FileDesc* d = byLabel(files[0]);
        if (!d) {
            std::fprintf(stderr, "pordex-import: no data file is labelled %s\n", files[0].c_str());
            return 2;
        }
        pordex::files::RecordFile file(*d);
        const auto r = pordex::files::exportFlat(file, started / files[1]);
        if (!r.ok) {
            std::fprintf(stderr, "pordex-import: %s\n", r.message.c_str());
            return 1;
        }
        std::printf("%s: %zu records written to %s\n", std::string(d->path).c_str(), r.records,
                    files[1].c_str());
        return 0;
    }

    int failures = 0;
    bool notAFile = false;
    for (const std::string& arg : files) {
        const auto eq = arg.find('=');
        const std::filesystem::path flat =
            started / (eq == std::string::npos ? arg : arg.substr(eq + 1));
        const FileDesc* d = eq == std::string::npos ? byFileName(flat) : byLabel(arg.substr(0, eq));
        if (!d) {
            std::fprintf(
                stderr,
                "pordex-import: %s: cannot tell which data file it is for; write LABEL=%s\n",
                arg.c_str(), arg.c_str());
            ++failures;
            continue;
        }
        std::error_code ec;
        if (std::filesystem::equivalent(flat, std::string(d->path), ec)) {
            std::fprintf(stderr,
                         "pordex-import: %s is the data file itself; load it from another folder\n",
                         flat.c_str());
            ++failures;
            continue;
        }
        pordex::files::RecordFile file(*d);
        const auto r = pordex::files::importFlat(
            file, flat, append ? pordex::files::FlatMode::Append : pordex::files::FlatMode::Replace,
            allowEmpty ? pordex::files::EmptyInput::Allow : pordex::files::EmptyInput::Refuse);
        if (!r.ok) {
            std::fprintf(stderr, "pordex-import: %s\n", r.message.c_str());
            ++failures;
            notAFile = notAFile || r.notAFile;
            continue;
        }
        std::printf("%s: %zu records loaded from %s\n", std::string(d->path).c_str(), r.records,
                    arg.c_str());
    }
    // A folder or a device named as input is a mistake in the command, like a wrong option.
    return notAFile ? 2 : failures ? 1 : 0;
}
