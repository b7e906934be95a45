#pragma once

#include <memory>

#include "data/dictionary.h"
#include "orders/order_references.h"
#include "platform/files/record_file.h"

namespace pordex {

// The order checks' reference files on a window thread's data store. Each lookup does what the
// form's checks do on the thread: it sets the key field in the thread's record buffer and fetches
// by the file's key (MCO:KEY_1, BIK:KEY_1, KSZ:KEY_1, BL2:KEY_1), so the buffer then holds the
// record found. A failed read has been reported by the file manager (unless it was held back
// for a lock, to be tried again) and is noted as the lookup's read fault.
//
// While it lives it holds MCO, BIK, KSZ and BL2 open through the thread's relation managers
// (the opens are counted, so a form that opened them too keeps them as they were).
//
// Between beginLookups() and endLookups() (one order's checks) the lookups are answered from a
// copy of each file in memory, taken inside one read of the file and kept while the file's
// change stamp stays the same. An order's checks then read no file: they ask once whether any
// of the files was written (FileWatch), and compare the stamps of those written only. A file
// that cannot tell its stamp, or too large to copy, is read by key.
class DictionaryReferences : public OrderReferences {
  public:
    explicit DictionaryReferences(Dictionary& dct);
    ~DictionaryReferences() override;
    DictionaryReferences(const DictionaryReferences&) = delete;
    DictionaryReferences& operator=(const DictionaryReferences&) = delete;

    bool fetchMco(LONG mfo, McoRecord& out) override;
    bool fetchBik(LONG mfo9, BikRecord& out) override;
    bool fetchKsz(const Str<25>& ks, KszRecord& out) override;
    bool fetchBl2(LONG bs2, Bl2Record& out) override;
    void beginLookups() override;
    void endLookups() override;
    bool restrictionsOf(LONG mfo, std::vector<RstRecord>& out) override;

    // How the four files' opens and reads meet a lock another program holds.
    void setLockWait(files::LockWait wait);

    struct Copies;  // the files' copies in memory

  private:
    // Fetches by `key` into the thread's buffer; a failure to read is noted, not taken for a miss.
    bool fetched(files::FileManagerBase& access, int key);
    // A copy of `file` could not be taken: noted as the lookup's read fault.
    bool copyFailed(files::RecordFile& file);
    // One lookup of a directory file whose key field in `buffer` (the thread's record) the
    // caller has set to `value`: the record found goes into `buffer` and `out`, from the copy
    // during an order's checks or else read by `key`.
    template <class R, class Copy, class K, class KeyOf>
    bool lookUp(files::FileManager<R>& access, R& buffer, Copy& copy, int key, const K& value,
                KeyOf keyOf, R& out);

    Dictionary& dct_;
    // The restrictions' file, opened at the first look-up where a directory load made it.
    std::unique_ptr<files::RecordFile> rst_;
    files::LockWait lockWait_ = files::LockWait::Block;
    std::unique_ptr<Copies> copies_;
    bool lookingUp_ = false;  // between beginLookups() and endLookups()
};

}  // namespace pordex
