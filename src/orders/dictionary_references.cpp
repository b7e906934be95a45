#include "orders/dictionary_references.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/files/file_watch.h"
#include "platform/files/sort_key.h"

namespace pordex {

namespace {

// A file of more records is read by key: a copy would cost more memory than its reads save.
constexpr std::int64_t kMostCopied = 250000;

// One file's records in memory by key value, each value's records in key order (records
// outside the key are not in it, as they are not found by key).
template <class R, class K>
struct TableCopy {
    std::optional<std::uint32_t> stamp;  // the file's change stamp at the copy; none: no copy
    bool copied = false;                 // false with a stamp: too large, read by key
    bool checked = false;                // the stamp was compared during these lookups
    bool watched = false;                // its writes are noticed by the copies' FileWatch
    bool suspect = true;                 // may have been written since its stamp was compared
    bool reading = false;                // read by key inside one read of the file
    std::unordered_map<K, std::vector<R>> byKey;
};

template <class R, class K, class KeyOf>
bool copyFile(files::RecordFile& f, int key, TableCopy<R, K>& copy, KeyOf keyOf) {
    copy.stamp.reset();
    copy.copied = false;
    copy.byKey.clear();
    // One read of the file: its stamp belongs to the records copied.
    f.beginReading();
    const Result<std::int64_t> counted = f.count();
    bool ok = files::okOrReport(counted, f);
    const std::int64_t n = counted.valueOr(0);
    if (ok && n <= kMostCopied) {
        std::vector<files::Row> rows;
        files::Position from = files::Position::first();
        constexpr std::size_t kPage = 4096;
        for (;;) {
            rows.clear();
            if (!files::okOrReport(
                    f.read(files::Order::byKey(key), from, files::Direction::Forward, kPage, rows),
                    f)) {
                ok = false;
                break;
            }
            for (const files::Row& row : rows) {
                R r;
                std::memcpy(static_cast<void*>(&r), row.bytes.data(), sizeof r);
                copy.byKey[keyOf(r)].push_back(r);
            }
            if (rows.size() < kPage) break;
            from = files::Position::after(rows.back().id, rows.back().bytes);
        }
    }
    const auto stamp = ok ? f.changeStamp() : std::nullopt;
    f.endReading();
    copy.copied = ok && stamp && n <= kMostCopied;
    if (!copy.copied) copy.byKey.clear();
    if (ok) copy.stamp = stamp;
    return ok;
}

std::string foldedAccount(const Str<25>& ks) {
    KszRecord r{};
    r.KS = ks;
    return files::sql::sortKey(kszFile().fields[1], files::sql::SortKind::Folded,
                               reinterpret_cast<const std::byte*>(&r));
}

}  // namespace

struct DictionaryReferences::Copies {
    // The files' writes: the stamps need not be read for every order.
    files::FileWatch watch;
    TableCopy<McoRecord, LONG> mco;
    TableCopy<BikRecord, LONG> bik;
    TableCopy<KszRecord, std::string> ksz;
    TableCopy<Bl2Record, LONG> bl2;
    TableCopy<RstRecord, LONG> rst;
};

namespace {

enum class Answer { Found, Missing, Failed, ByKey };

// The copy's answer for `value` during an order's lookups. Its stamp is compared at the file's
// first lookup of the order where the file may have been written since, and the copy taken
// afresh when it moved. ByKey: the file is to be read by key (it cannot tell its stamp, or is
// too large); Failed: it could not be read.
template <class R, class K, class KeyOf>
Answer fromCopy(TableCopy<R, K>& copy, files::FileWatch& watch, files::RecordFile* file, int key,
                const K& value, KeyOf keyOf, const std::vector<R>*& found) {
    if (!file) return Answer::ByKey;  // the lookup by key meets and notes the failure
    if (!copy.checked && (copy.suspect || !copy.watched || !copy.copied)) {
        // Watched before its stamp is read, so that a write after that is noticed.
        if (!copy.watched) copy.watched = watch.add(std::string(file->desc().path));
        const auto stamp = file->changeStamp();
        if (!stamp) {
            copy.stamp.reset();
            copy.copied = false;
            copy.byKey.clear();
        } else if (stamp != copy.stamp && !copyFile(*file, key, copy, keyOf)) {
            return Answer::Failed;  // tried again at the next lookup, as a read by key would be
        }
        copy.suspect = false;
    }
    copy.checked = true;
    if (!copy.copied) {
        if (!copy.reading) file->beginReading();
        copy.reading = true;
        return Answer::ByKey;
    }
    const auto it = copy.byKey.find(value);
    if (it == copy.byKey.end()) return Answer::Missing;
    found = &it->second;
    return Answer::Found;
}

template <class R, class K>
void endOf(TableCopy<R, K>& copy, files::RecordFile* file) {
    if (copy.reading && file) file->endReading();
    copy.reading = false;
    copy.checked = false;
}

}  // namespace

DictionaryReferences::DictionaryReferences(Dictionary& dct)
    : dct_(dct), copies_(std::make_unique<Copies>()) {
    dct_.Relate.MCO.open();
    dct_.Relate.BIK.open();
    dct_.Relate.KSZ.open();
    dct_.Relate.BL2.open();
}

DictionaryReferences::~DictionaryReferences() {
    dct_.Relate.BL2.close();
    dct_.Relate.KSZ.close();
    dct_.Relate.BIK.close();
    dct_.Relate.MCO.close();
}

void DictionaryReferences::setLockWait(files::LockWait wait) {
    dct_.Access.MCO.setLockWait(wait);
    dct_.Access.BIK.setLockWait(wait);
    dct_.Access.KSZ.setLockWait(wait);
    dct_.Access.BL2.setLockWait(wait);
    lockWait_ = wait;
    if (rst_) rst_->setLockWait(wait);
}

bool DictionaryReferences::fetched(files::FileManagerBase& access, int key) {
    if (access.fetch(key)) return true;
    if (access.lastStatus() == files::Status::Failed)
        noteReadFault({std::string(access.desc().path),
                       access.lastError() == files::ErrorCode::Locked, access.waiting()});
    return false;
}

namespace {
LONG mcoKey(const McoRecord& r) {
    return r.MFO;
}
LONG bikKey(const BikRecord& r) {
    return r.MFO9;
}
std::string kszKey(const KszRecord& r) {
    return foldedAccount(r.KS);
}
LONG bl2Key(const Bl2Record& r) {
    return r.BS2;
}
LONG rstKey(const RstRecord& r) {
    return r.MFO;
}
}  // namespace

bool DictionaryReferences::copyFailed(files::RecordFile& file) {
    noteReadFault({std::string(file.desc().path), file.lastError() == files::ErrorCode::Locked,
                   file.waiting()});
    return false;
}

// During an order's checks a lookup is answered from the copy, into the thread's buffer as a
// read by key would leave it.
template <class R, class Copy, class K, class KeyOf>
bool DictionaryReferences::lookUp(files::FileManager<R>& access, R& buffer, Copy& copy, int key,
                                  const K& value, KeyOf keyOf, R& out) {
    if (lookingUp_) {
        files::RecordFile* f = access.file();
        const std::vector<R>* found = nullptr;
        switch (fromCopy(copy, copies_->watch, f, key, value, keyOf, found)) {
            case Answer::Found:
                out = buffer = found->front();
                return true;
            case Answer::Missing:
                return false;
            case Answer::Failed:
                return copyFailed(*f);
            case Answer::ByKey:
                break;
        }
    }
    if (!fetched(access, key)) return false;
    out = buffer;
    return true;
}

bool DictionaryReferences::fetchMco(LONG mfo, McoRecord& out) {
    dct_.MCO.MFO = mfo;
    return lookUp(dct_.Access.MCO, dct_.MCO, copies_->mco, MCO_KEY_1, LONG{mfo}, mcoKey, out);
}

bool DictionaryReferences::fetchBik(LONG mfo9, BikRecord& out) {
    dct_.BIK.MFO9 = mfo9;
    return lookUp(dct_.Access.BIK, dct_.BIK, copies_->bik, BIK_KEY_1, LONG{mfo9}, bikKey, out);
}

bool DictionaryReferences::fetchKsz(const Str<25>& ks, KszRecord& out) {
    dct_.KSZ.KS = ks;
    return lookUp(dct_.Access.KSZ, dct_.KSZ, copies_->ksz, KSZ_KEY_1, foldedAccount(ks), kszKey,
                  out);
}

bool DictionaryReferences::fetchBl2(LONG bs2, Bl2Record& out) {
    dct_.BL2.BS2 = bs2;
    return lookUp(dct_.Access.BL2, dct_.BL2, copies_->bl2, BL2_KEY_1, LONG{bs2}, bl2Key, out);
}

// One look at the files' writes per order: a file written meanwhile has its stamp compared at
// its next lookup.
void DictionaryReferences::beginLookups() {
    lookingUp_ = true;
    if (copies_->watch.changed()) {
        for (bool* suspect : {&copies_->mco.suspect, &copies_->bik.suspect, &copies_->ksz.suspect,
                              &copies_->bl2.suspect, &copies_->rst.suspect})
            *suspect = true;
    }
}

void DictionaryReferences::endLookups() {
    lookingUp_ = false;
    const auto opened = [](files::FileManagerBase& m) {
        return m.reallyOpen() ? m.file() : nullptr;
    };
    endOf(copies_->mco, opened(dct_.Access.MCO));
    endOf(copies_->bik, opened(dct_.Access.BIK));
    endOf(copies_->ksz, opened(dct_.Access.KSZ));
    endOf(copies_->bl2, opened(dct_.Access.BL2));
    endOf(copies_->rst, rst_ && rst_->isOpen() ? rst_.get() : nullptr);
}

bool DictionaryReferences::restrictionsOf(LONG mfo, std::vector<RstRecord>& out) {
    if (!rst_) {
        // A folder whose directory was loaded before restrictions were kept has none to tell.
        std::error_code ec;
        if (!std::filesystem::exists(std::string(rstFile().path), ec)) return true;
        rst_ = std::make_unique<files::RecordFile>(rstFile());
        rst_->setLockWait(lockWait_);
    }
    const auto failed = [&] {
        noteReadFault({std::string(rstFile().path), rst_->lastError() == files::ErrorCode::Locked,
                       rst_->waiting()});
        return false;
    };
    if (!files::okOrReport(rst_->open(), *rst_)) return failed();
    if (lookingUp_) {
        const std::vector<RstRecord>* found = nullptr;
        switch (fromCopy(copies_->rst, copies_->watch, rst_.get(), RST_KEY_1, LONG{mfo}, rstKey,
                         found)) {
            case Answer::Found:
                out.insert(out.end(), found->begin(), found->end());
                return true;
            case Answer::Missing:
                return true;
            case Answer::Failed:
                return failed();
            case Answer::ByKey:
                break;
        }
    }
    RstRecord key{};
    key.MFO = mfo;
    const auto* bytes = reinterpret_cast<const std::byte*>(&key);
    files::Position from = files::Position::atKey({bytes, sizeof key});
    std::vector<files::Row> rows;
    constexpr std::size_t kPage = 8;
    for (;;) {
        rows.clear();
        if (!files::okOrReport(rst_->read(files::Order::byKey(RST_KEY_1), from,
                                          files::Direction::Forward, kPage, rows),
                               *rst_))
            return failed();
        for (const files::Row& row : rows) {
            RstRecord r;
            std::memcpy(&r, row.bytes.data(), sizeof r);
            if (r.MFO != mfo) return true;
            out.push_back(r);
        }
        if (rows.size() < kPage) return true;
        from = files::Position::after(rows.back().id, rows.back().bytes);
    }
}

}  // namespace pordex
