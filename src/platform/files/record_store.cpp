/*
 * Keeps the registered files in their registration order and finds each by label in any case:
 * slot() picks the first match, prime() forwards to that file's manager, and
 * openRegisteredWithoutWaiting() walks all slots once per call.
 */
#include "platform/files/record_store.h"

#include <algorithm>
#include <cctype>

namespace pordex::files {

// Lengths must match first; letters compare through toupper of each byte taken as unsigned char.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

void RecordStore::addFile(FileManagerBase& access, std::byte* buffer, const FileDesc& desc) {
    slots_.push_back({&access, buffer, &desc});
}

RecordSlot RecordStore::slot(std::string_view label) const {
    // With two files under labels equal in any case, the earlier registered wins.
    for (const RecordSlot& s : slots_)
        if (sameName(s.desc->label, label)) return s;
    return {};
}

bool RecordStore::prime(std::string_view label, bool keep) {
    const RecordSlot s = slot(label);
    if (!s.valid()) return false;
    s.access->prime(keep);
    return true;
}

std::string RecordStore::openRegisteredWithoutWaiting(std::set<std::string, std::less<>>& settled) {
    for (const RecordSlot& s : slots_) {
        FileManagerBase& access = *s.access;
        // Skips files no window opened, files already open, and labels settled by an earlier call.
        if (access.openCount() == 0 || access.reallyOpen() || settled.count(s.desc->label))
            continue;
        // A file still held is returned unsettled, so the next call tries it again.
        if (!access.tryUse() && access.waiting()) return std::string(s.desc->path);
        settled.emplace(s.desc->label);
    }
    return {};
}

}  // namespace pordex::files
