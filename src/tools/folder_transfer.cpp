#include "tools/folder_transfer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "data/file_layouts.h"
#include "platform/files/record_file.h"

namespace pordex::tools {

namespace {

namespace fs = std::filesystem;
using files::RecordFile;

// Copies `from` into `to` in file order, replacing what `to` held. The source is read as it
// stood when the copy began, a batch at a time, however large the file.
bool copyFile(RecordFile& from, RecordFile& to, std::size_t& copied) {
    files::Position next = files::Position::first();
    std::vector<files::Row> rows;
    bool readFailed = false;
    const std::size_t size = from.desc().recordSize;
    copied = 0;
    const auto source = [&](std::byte* buffer, std::size_t max) -> std::size_t {
        rows.clear();
        if (!files::okOrReport(
                from.read(files::Order::file(), next, files::Direction::Forward, max, rows),
                from)) {
            readFailed = true;
            return files::kStopLoad;
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            std::copy(rows[i].bytes.begin(), rows[i].bytes.end(), buffer + i * size);
        if (!rows.empty()) next = files::Position::after(rows.back().id, rows.back().bytes);
        copied += rows.size();
        return rows.size();
    };
    from.beginReading();
    const bool ok = files::okOrReport(to.insertFrom(source, true), to);
    from.endReading();
    return ok && !readFailed;
}

}  // namespace

int transferFolder(const fs::path& home, const files::Store& server, Transfer direction) {
    const char* option = direction == Transfer::ToServer ? "--from-dir" : "--to-dir";
    if (!server.onServer()) {
        std::fprintf(stderr,
                     "pordex-import: %s: не указан сервер (--server URL или переменная %s)\n",
                     option, files::kServerVariable);
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(home, ec)) {
        std::fprintf(stderr, "pordex-import: %s: папка %s не найдена\n", option, home.c_str());
        return 2;
    }
    fs::current_path(home, ec);
    if (ec) {
        std::fprintf(stderr, "pordex-import: %s: папка %s: %s\n", option, home.c_str(),
                     ec.message().c_str());
        return 2;
    }
    const files::Store folder{};
    const files::Store& fromStore = direction == Transfer::ToServer ? folder : server;
    const files::Store& toStore = direction == Transfer::ToServer ? server : folder;
    const std::string serverName = files::storeName(server);
    int failures = 0;
    for (const files::FileDesc* desc : allFiles()) {
        const std::string path(desc->path);
        // A file the folder never had is not made up on the server as an empty one.
        if (direction == Transfer::ToServer && !fs::exists(path, ec)) {
            std::printf("%s: нет в папке, не скопирован\n", path.c_str());
            continue;
        }
        RecordFile from(*desc, fromStore), to(*desc, toStore);
        std::size_t copied = 0;
        if (!files::okOrReport(from.open(), from) || !files::okOrReport(to.open(), to) ||
            !copyFile(from, to, copied)) {
            std::fprintf(stderr, "pordex-import: %s не скопирован%s%s\n", path.c_str(),
                         from.lastErrorText().empty() && to.lastErrorText().empty() ? "" : ": ",
                         (!to.lastErrorText().empty() ? to : from).lastErrorText().c_str());
            ++failures;
            continue;
        }
        if (direction == Transfer::ToServer)
            std::printf("%s: %zu records copied to %s\n", path.c_str(), copied, serverName.c_str());
        else
            std::printf("%s: %zu records copied from %s\n", path.c_str(), copied,
                        serverName.c_str());
    }
    return failures ? 1 : 0;
}

}  // namespace pordex::tools
