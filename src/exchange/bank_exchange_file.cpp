#include "exchange/bank_exchange_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace pordex::exchange {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::size_t kStartWriteback = 8 << 20;

// The temporary files being written, for a signal handler to remove: fixed slots of plain
// bytes, as a handler may touch nothing else.
constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;
char tempPaths[kSlots][kPathMax];
std::atomic<bool> slotUsed[kSlots];

int takeSlot(const std::string& path) {
    if (path.size() >= kPathMax) return -1;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!slotUsed[i].load() && slotUsed[i].compare_exchange_strong(expected, true)) {
            std::memcpy(tempPaths[i], path.c_str(), path.size() + 1);
            return i;
        }
    }
    return -1;
}

void freeSlot(int& slot) {
    if (slot >= 0) slotUsed[slot].store(false);
    slot = -1;
}

void removeAndEnd(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (slotUsed[i].load()) ::unlink(tempPaths[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

void AtomicFile::removeOnSignals(std::initializer_list<int> which) {
    for (const int sig : which) ::signal(sig, removeAndEnd);
}

std::string systemErrorText(int err) {
    switch (err) {
        case ENOSPC:
            return "нет места на диске";
        case EDQUOT:
            return "превышена квота диска";
        case EACCES:
        case EPERM:
            return "нет права записи";
        case EROFS:
            return "диск только для чтения";
        case ENOENT:
        case ENOTDIR:
            return "папки нет";
        case EISDIR:
            return "это папка";
        case EIO:
            return "ошибка ввода-вывода";
        case EFBIG:
            return "файл больше допустимого размера";
        default:
            return std::strerror(err);
    }
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    abandon();
}

void AtomicFile::fail(std::string_view what, int err) {
    if (error_.empty()) error_ = std::string(what) + ": " + systemErrorText(err);
}

bool AtomicFile::open() {
    const std::filesystem::path folder =
        target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        fail("Нельзя записать файл в папку " + folder.string(), errno);
        return false;
    }
    fd_ = fd;
    temp_ = pattern;
    slot_ = takeSlot(temp_.string());
    // mkstemp makes the file private; the replacement keeps the permissions of the file it
    // replaces, and a new file gets those of an ordinary document.
    struct stat st {};
    ::fchmod(fd_, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    buffer_.reserve(kBufferSize);
    return true;
}

long AtomicFile::writeSome(int fd, const char* data, std::size_t n) {
    return static_cast<long>(::write(fd, data, n));
}

bool AtomicFile::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const long n = writeSome(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail("Ошибка записи файла " + target_.string(), n == 0 ? ENOSPC : errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    written_ += done;
    // The disk starts on what is written while the rest is being made, so that the sync of the
    // commit waits for the last part only. Only a start: a failure shows at that sync.
    if (written_ - started_ >= kStartWriteback) {
        ::sync_file_range(fd_, static_cast<off_t>(started_),
                          static_cast<off_t>(written_ - started_), SYNC_FILE_RANGE_WRITE);
        started_ = written_;
    }
    return true;
}

bool AtomicFile::write(std::string_view bytes) {
    if (fd_ < 0 || !error_.empty()) return false;
    buffer_ += bytes;
    if (buffer_.size() >= kBufferSize && !flush()) {
        abandon();
        return false;
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd_ < 0 || !error_.empty()) return false;
    if (!flush() || ::fsync(fd_) != 0) {
        fail("Ошибка записи файла " + target_.string(), errno);
        abandon();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail("Ошибка записи файла " + target_.string(), errno);
        abandon();
        return false;
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail("Нельзя заменить файл " + target_.string(), errno);
        abandon();
        return false;
    }
    freeSlot(slot_);
    temp_.clear();
    return true;
}

void AtomicFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    freeSlot(slot_);
    temp_.clear();
    buffer_.clear();
}

}  // namespace pordex::exchange
