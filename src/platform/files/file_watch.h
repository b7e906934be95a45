#pragma once

#include <string>

namespace pordex::files {

// Tells whether any of a few files may have been written since the last look, at the cost of
// one system call per look whatever their number (the kernel's notices of writes, inotify): for
// a caller that looks often and rarely finds a change. The notices cover writes made on this
// machine only; a file on a network file system is to be checked by other means.
class FileWatch {
  public:
    FileWatch();
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches the file at `path` from now on; false when it cannot (no notices to be had).
    bool add(const std::string& path);
    // Whether a watched file may have been written, replaced or removed since the last call;
    // true when that cannot be told (a notice was lost, the watch ended).
    bool changed();

  private:
    int fd_ = -1;
    bool lost_ = false;  // notices can no longer be trusted
};

}  // namespace pordex::files
