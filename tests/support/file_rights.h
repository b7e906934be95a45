#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pordex::test {

// For its lifetime the calling thread is held to the files' permission bits even when it runs as
// root: the capabilities that override them (reading, writing and searching any file, acting as
// any file's owner) leave its effective set. Root then meets a folder of mode 0555 or a file of
// mode 0444 as any other owner would, so the read-only paths are exercised for real. Without
// those capabilities (an ordinary user) it changes nothing.
class WithoutFileRights {
  public:
    WithoutFileRights() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!ok_) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        ok_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileRights() {
        if (ok_) syscall(SYS_capset, &header_, saved_);
    }
    WithoutFileRights(const WithoutFileRights&) = delete;
    WithoutFileRights& operator=(const WithoutFileRights&) = delete;

    // False when the capabilities could not be read or changed.
    bool ok() const { return ok_; }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

}  // namespace pordex::test
