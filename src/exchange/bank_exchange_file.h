#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pordex::exchange {

// A file written whole or not at all: the bytes go to a temporary file in the target's folder,
// which replaces the target only once every byte is on disk. A failed or abandoned write
// leaves neither a half-written target nor the temporary file.
class AtomicFile {
  public:
    explicit AtomicFile(std::filesystem::path target);
    virtual ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file. False with error() when the folder cannot take it.
    bool open();
    // Buffered; false with error() once a write has failed (later calls change nothing).
    bool write(std::string_view bytes);
    // Flushes, syncs and renames over the target. False with error(); the target is untouched.
    bool commit();
    // Removes the temporary file.
    void abandon();

    // From now on these signals remove every temporary file still open before they end the
    // process as they would have.
    static void removeOnSignals(std::initializer_list<int> which);

    // What went wrong, in the user's words (UTF-8).
    const std::string& error() const { return error_; }
    const std::filesystem::path& target() const { return target_; }

  protected:
    // One write of the system's: the bytes written, or -1 with errno set. Tests override it
    // to run out of disk space part way.
    virtual long writeSome(int fd, const char* data, std::size_t n);

  private:
    bool flush();
    void fail(std::string_view what, int err);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    int slot_ = -1;  // where a signal handler finds the temporary file
    std::string buffer_;
    std::string error_;
    std::size_t written_ = 0;  // bytes handed to the system
    std::size_t started_ = 0;  // of them, those the disk has been asked to take
};

// errno in the user's words.
std::string systemErrorText(int err);

}  // namespace pordex::exchange
