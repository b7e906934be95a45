#include "orders/dictionary_references.h"

#include <cstring>
#include <filesystem>

namespace pordex {

DictionaryReferences::DictionaryReferences(Dictionary& dct) : dct_(dct) {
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

bool DictionaryReferences::fetchMco(LONG mfo, McoRecord& out) {
    dct_.MCO.MFO = mfo;
    if (!fetched(dct_.Access.MCO, MCO_KEY_1)) return false;
    out = dct_.MCO;
    return true;
}

bool DictionaryReferences::fetchBik(LONG mfo9, BikRecord& out) {
    dct_.BIK.MFO9 = mfo9;
    if (!fetched(dct_.Access.BIK, BIK_KEY_1)) return false;
    out = dct_.BIK;
    return true;
}

bool DictionaryReferences::fetchKsz(const Str<25>& ks, KszRecord& out) {
    dct_.KSZ.KS = ks;
    if (!fetched(dct_.Access.KSZ, KSZ_KEY_1)) return false;
    out = dct_.KSZ;
    return true;
}

bool DictionaryReferences::fetchBl2(LONG bs2, Bl2Record& out) {
    dct_.BL2.BS2 = bs2;
    if (!fetched(dct_.Access.BL2, BL2_KEY_1)) return false;
    out = dct_.BL2;
    return true;
}

// Each lookup alone would take and leave the file's lock and check it for changes; one read
// transaction per file over the whole check does that once.
void DictionaryReferences::beginLookups() {
    for (files::FileManagerBase* m : {static_cast<files::FileManagerBase*>(&dct_.Access.MCO),
                                      static_cast<files::FileManagerBase*>(&dct_.Access.BIK),
                                      static_cast<files::FileManagerBase*>(&dct_.Access.KSZ),
                                      static_cast<files::FileManagerBase*>(&dct_.Access.BL2)})
        if (files::RecordFile* f = m->file()) f->beginReading();
}

void DictionaryReferences::endLookups() {
    for (files::FileManagerBase* m : {static_cast<files::FileManagerBase*>(&dct_.Access.MCO),
                                      static_cast<files::FileManagerBase*>(&dct_.Access.BIK),
                                      static_cast<files::FileManagerBase*>(&dct_.Access.KSZ),
                                      static_cast<files::FileManagerBase*>(&dct_.Access.BL2)})
        if (files::RecordFile* f = m->file()) f->endReading();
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
    if (!rst_->open()) return failed();
    RstRecord key{};
    key.MFO = mfo;
    const auto* bytes = reinterpret_cast<const std::byte*>(&key);
    files::Position from = files::Position::atKey({bytes, sizeof key});
    std::vector<files::Row> rows;
    constexpr std::size_t kPage = 8;
    for (;;) {
        rows.clear();
        if (!rst_->read(files::Order::byKey(RST_KEY_1), from, files::Direction::Forward, kPage,
                        rows))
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
