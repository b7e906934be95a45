#include "platform/files/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pordex::files {

FileWatch::FileWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatch::~FileWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileWatch::add(const std::string& path) {
    if (fd_ < 0) return false;
    return inotify_add_watch(
               fd_, path.c_str(),
               IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF) >= 0;
}

bool FileWatch::changed() {
    if (fd_ < 0 || lost_) return true;
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (errno != EAGAIN) lost_ = true;
            return any || lost_;
        }
        any = true;
        for (ssize_t at = 0; at < n;) {
            inotify_event e;
            std::memcpy(&e, buffer + at, sizeof e);
            // An overflowing queue drops notices; a watch that ended gives none any more.
            if (e.mask & (IN_Q_OVERFLOW | IN_IGNORED)) lost_ = true;
            at += static_cast<ssize_t>(sizeof e + e.len);
        }
    }
}

}  // namespace pordex::files
