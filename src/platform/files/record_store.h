#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_manager.h"
#include "platform/files/layout.h"

namespace pordex::files {

// Labels, field names and key names are matched in any case ("rew:n_sc_a").
bool sameName(std::string_view a, std::string_view b);

// One file of a thread's store reached by its label ("REW"): its file manager, the thread's
// record buffer and the file description.
struct RecordSlot {
    FileManagerBase* access = nullptr;
    std::byte* buffer = nullptr;
    const FileDesc* desc = nullptr;

    bool valid() const { return access != nullptr; }
};

// The record buffers and file managers of one window thread as the window framework reaches
// them: by the file's label. The program's data store registers its files here, in the order it
// opens them.
class RecordStore {
  public:
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // The file labelled `label` (any case); an invalid slot when there is none.
    RecordSlot slot(std::string_view label) const;
    const std::vector<RecordSlot>& registered() const { return slots_; }

    // Prepares a new record in the buffer of `label` (see FileManagerBase::prime). False for an
    // unknown label.
    bool prime(std::string_view label, bool keep = false);

    // Opens every file a window of this thread has registered and that is not open yet, none
    // of them waiting for a lock another program holds (LockWait::Poll). Returns the name of a
    // file still held by one, "" when none is. `settled` collects the labels of the files
    // opened or given up (their failure shown), which a further call leaves alone.
    std::string openRegisteredWithoutWaiting(std::set<std::string, std::less<>>& settled);

  protected:
    RecordStore() = default;
    ~RecordStore() = default;

    void addFile(FileManagerBase& access, std::byte* buffer, const FileDesc& desc);

  private:
    std::vector<RecordSlot> slots_;
};

}  // namespace pordex::files
