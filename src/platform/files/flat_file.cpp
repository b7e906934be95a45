#include "platform/files/flat_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace pordex::files {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string notRecordsText(const std::filesystem::path& flat, std::uint64_t length,
                           const RecordFile& file) {
    return "Файл " + flat.string() + " длиной " + std::to_string(length) +
           " байт не состоит из записей " + std::string(file.desc().label) + " по " +
           std::to_string(file.desc().recordSize) + " байт; ничего не загружено.";
}

}  // namespace

FlatResult importFlat(RecordFile& file, const std::filesystem::path& flat, FlatMode mode,
                      EmptyInput empty) {
    FlatResult r;
    const std::size_t size = file.desc().recordSize;
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(flat.c_str(), "rb"));
    struct stat st {};
    if (!in || fstat(fileno(in.get()), &st) != 0) {
        r.message = "Файл " + flat.string() + " не удается прочитать.";
        return r;
    }
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        r.notAFile = true;
        r.message = S_ISDIR(st.st_mode)
                        ? flat.string() + " - папка, а не файл записей; ничего не загружено."
                        : flat.string() + " - не файл записей, а устройство; ничего не загружено.";
        return r;
    }
    // A regular file is checked whole before anything is touched; a pipe when it has ended.
    const bool regular = S_ISREG(st.st_mode);
    // A file in an earlier record form is known by its length, when the current form does not
    // fit it; its records are brought to the current form as they are read.
    const OlderForm* older = nullptr;
    if (regular && static_cast<std::uint64_t>(st.st_size) % size != 0) {
        for (const OlderForm& form : file.desc().older)
            if (static_cast<std::uint64_t>(st.st_size) % form.recordSize == 0) older = &form;
        if (!older) {
            r.message = notRecordsText(flat, static_cast<std::uint64_t>(st.st_size), file);
            return r;
        }
    }
    const std::size_t inSize = older ? older->recordSize : size;
    std::vector<std::byte> olderRecords;
    const std::string emptyText = "Файл " + flat.string() +
                                  " пуст; ничего не загружено (пустой файл загружается только "
                                  "по явному указанию).";
    if (regular && st.st_size == 0 && empty == EmptyInput::Refuse) {
        r.message = emptyText;
        return r;
    }
    if (!okOrReport(file.open(), file)) {
        r.message = "Файл " + file.displayName() + " не открыт: " + file.lastErrorText() + ".";
        return r;
    }
    if (file.readOnly()) {
        r.message =
            "Файл " + file.displayName() + " открыт только для чтения; ничего не загружено.";
        return r;
    }
    const std::string tooLong = "Файл " + flat.string() + " длиннее " +
                                std::to_string(kFlatMaxBytes >> 20) +
                                " МБ: это не файл записей (или поток без конца); ничего не "
                                "загружено.";
    if (regular && static_cast<std::uint64_t>(st.st_size) > kFlatMaxBytes) {
        r.message = tooLong;
        return r;
    }
    std::uint64_t length = 0;
    std::string inputFault;
    auto source = [&](std::byte* buffer, std::size_t max) -> std::size_t {
        const std::size_t want = max * inSize;
        if (older) olderRecords.resize(want);
        std::byte* into = older ? olderRecords.data() : buffer;
        std::size_t got = 0;
        while (got < want) {
            const std::size_t n = std::fread(into + got, 1, want - got, in.get());
            if (n == 0) break;
            got += n;
        }
        length += got;
        if (length > kFlatMaxBytes) {
            inputFault = tooLong;
            return RecordFile::kStopLoad;
        }
        if (std::ferror(in.get())) {
            inputFault = "Ошибка чтения файла " + flat.string() + "; ничего не загружено.";
            return RecordFile::kStopLoad;
        }
        if (got % inSize != 0) {  // the input ended inside a record
            inputFault = notRecordsText(flat, length, file);
            return RecordFile::kStopLoad;
        }
        if (got == 0 && length == 0 && empty == EmptyInput::Refuse) {
            inputFault = emptyText;
            return RecordFile::kStopLoad;
        }
        const std::size_t records = got / inSize;
        if (older)
            for (std::size_t i = 0; i < records; ++i)
                convertRecord(older->fields, olderRecords.data() + i * inSize, file.desc(),
                              buffer + i * size);
        r.records += records;
        return records;
    };
    std::size_t failedAt = RecordFile::kNoRecord;
    if (!okOrReport(file.insertFrom(source, mode == FlatMode::Replace, &failedAt), file)) {
        if (!inputFault.empty())
            r.message = inputFault;
        else if (failedAt != RecordFile::kNoRecord)
            r.message = "Запись " + std::to_string(failedAt + 1) + " файла " + flat.string() +
                        " не принята (" + file.lastErrorText() + "); ничего не загружено.";
        else
            r.message = "Файл " + file.displayName() + " не загружен из " + flat.string() + " (" +
                        file.lastErrorText() + "); ничего не загружено.";
        r.records = 0;
        return r;
    }
    r.ok = true;
    return r;
}

FlatResult exportFlat(RecordFile& file, const std::filesystem::path& flat) {
    FlatResult r;
    if (!okOrReport(file.open(), file)) {
        r.message = "Файл " + file.displayName() + " не открыт: " + file.lastErrorText() + ".";
        return r;
    }
    std::ofstream out(flat, std::ios::binary | std::ios::trunc);
    if (!out) {
        r.message = "Файл " + flat.string() + " не удается создать.";
        return r;
    }
    constexpr std::size_t kPage = 1000;
    Position from = Position::first();
    std::vector<Row> rows;
    for (;;) {
        rows.clear();
        if (!okOrReport(file.read(Order::file(), from, Direction::Forward, kPage, rows), file)) {
            r.message =
                "Ошибка чтения файла " + file.displayName() + ": " + file.lastErrorText() + ".";
            return r;
        }
        for (const Row& row : rows)
            out.write(reinterpret_cast<const char*>(row.bytes.data()),
                      static_cast<std::streamsize>(row.bytes.size()));
        r.records += rows.size();
        if (rows.size() < kPage) break;
        from = Position::after(rows.back().id, rows.back().bytes);
    }
    out.flush();
    if (!out) {
        r.message = "Ошибка записи файла " + flat.string() + ".";
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace pordex::files
