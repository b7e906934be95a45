#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/files/record_file.h"

namespace pordex::files {

// One file of a group and its new content.
struct GroupPart {
    const FileDesc* desc;
    RecordFile::RecordSource source;
};

struct [[nodiscard]] GroupResult {
    static constexpr std::size_t kNoPart = static_cast<std::size_t>(-1);

    bool ok = false;
    std::size_t part = kNoPart;                    // the file at fault; kNoPart: none alone
    std::size_t failedAt = RecordFile::kNoRecord;  // the record a key refused, from 0
    ErrorCode code = ErrorCode::None;
    std::string text;  // the store's description (UTF-8)
};

// Replaces the content of every part's file in one transaction over all of them, each file's
// content as its source gives it (kStopLoad gives the whole change up). Readers see all the old
// contents or all the new, and a process killed at any moment leaves the same: the files keep a
// rollback journal (FileDesc::commitsWithOthers), with which SQLite commits attached files as
// one, and the next open of a file puts back what a killed commit left half done. A lock another
// connection holds is waited for up to the lock-recovery time, then nothing is changed. Nothing
// is shown: the caller tells the outcome in its own words.
GroupResult replaceTogether(std::span<GroupPart> parts, ErrorManager& errors);

}  // namespace pordex::files
