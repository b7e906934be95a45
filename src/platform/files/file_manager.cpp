#include "platform/files/file_manager.h"

#include <cstring>

namespace pordex::files {

FileManagerBase::FileManagerBase() = default;
FileManagerBase::~FileManagerBase() = default;

void FileManagerBase::init(const FileDesc& desc, std::byte* buffer, ErrorManager& errors,
                           ErrorStatus* status) {
    kill();
    desc_ = &desc;
    buffer_ = buffer;
    errors_ = &errors;
    status_ = status;
}

void FileManagerBase::kill() {
    if (file_) file_->close();
    file_.reset();
    desc_ = nullptr;
    buffer_ = nullptr;
    errors_ = nullptr;
    status_ = nullptr;
    holders_ = 0;
    hasCurrent_ = false;
    current_ = 0;
    order_ = Order::file();
    position_ = Position::first();
    freshSet_ = true;
    filter_ = {};
    blank_ = nullptr;
}

void FileManagerBase::registerOpen() {
    if (initialised()) ++holders_;
}

void FileManagerBase::releaseOpen() {
    if (holders_ == 0) return;
    if (--holders_ == 0 && file_) {
        file_->close();
        file_.reset();
        hasCurrent_ = false;
    }
}

bool FileManagerBase::reallyOpen() const {
    return file_ && file_->isOpen();
}

bool FileManagerBase::use() {
    if (!initialised()) {
        lastStatus_ = Status::Failed;
        return false;
    }
    if (reallyOpen()) return true;
    if (!file_) file_ = std::make_unique<RecordFile>(*desc_, *errors_, status_);
    file_->setLockWait(lockWait_);
    if (shown(file_->open())) return true;
    lastStatus_ = Status::Failed;
    return false;
}

bool FileManagerBase::tryUse() {
    const LockWait before = lockWait_;
    setLockWait(LockWait::Poll);
    const bool ok = use();
    setLockWait(before);
    return ok;
}

void FileManagerBase::setLockWait(LockWait wait) {
    lockWait_ = wait;
    if (file_) file_->setLockWait(wait);
}

bool FileManagerBase::waiting() const {
    return file_ && file_->waiting();
}

RecordFile* FileManagerBase::file() {
    return use() ? file_.get() : nullptr;
}

bool FileManagerBase::fetch(int key) {
    if (!use()) return false;
    RowId id = 0;
    // The key value is taken from the buffer before the record found overwrites it.
    if (!found(file_->fetch(key, buffer_, buffer_, &id))) return false;
    current(id);
    return true;
}

bool FileManagerBase::reget(RowId id) {
    if (!use()) return false;
    if (!found(file_->get(id, buffer_))) return false;
    current(id);
    return true;
}

bool FileManagerBase::insert() {
    if (!use()) return false;
    RowId id = 0;
    if (!shown(file_->insert(buffer_, &id))) {
        lastStatus_ = Status::Failed;
        return false;
    }
    lastStatus_ = Status::Ok;
    current(id);
    return true;
}

bool FileManagerBase::update() {
    if (!use()) return false;
    // Without a current record the store finds nothing to change and says so. The record as it
    // was read goes along: a change another station made meanwhile is not overwritten.
    const bool ok =
        shown(file_->update(hasCurrent_ ? current_ : 0, buffer_,
                            hasCurrent_ && !asRead_.empty() ? asRead_.data() : nullptr));
    lastStatus_ = ok ? Status::Ok : Status::Failed;
    if (ok) current(current_);
    return ok;
}

bool FileManagerBase::deleteRecord() {
    if (!use()) return false;
    const bool ok = shown(file_->remove(hasCurrent_ ? current_ : 0));
    lastStatus_ = ok ? Status::Ok : Status::Failed;
    if (ok) hasCurrent_ = false;
    return ok;
}

LONG FileManagerBase::count() {
    if (!use()) return 0;
    const Result<std::int64_t> n = file_->count();
    lastStatus_ = shown(n) ? Status::Ok : Status::Failed;
    return static_cast<LONG>(n.valueOr(0));
}

void FileManagerBase::set(int key) {
    order_ = Order{key};
    position_ = Position::first();
    freshSet_ = true;
}

void FileManagerBase::setAt(int key) {
    order_ = Order{key};
    position_ = buffer_ ? Position::atKey({buffer_, desc_->recordSize}) : Position::first();
    freshSet_ = false;
}

bool FileManagerBase::next() {
    return step(Direction::Forward);
}

bool FileManagerBase::previous() {
    if (freshSet_) position_ = Position::last();
    return step(Direction::Backward);
}

bool FileManagerBase::step(Direction direction) {
    if (!use()) return false;
    std::vector<Row> rows;
    if (!shown(file_->read(order_, position_, direction, 1, rows, filter_))) {
        lastStatus_ = Status::Failed;
        return false;
    }
    if (rows.empty()) {
        lastStatus_ = Status::NotFound;
        return false;
    }
    load(rows.front());
    position_ = direction == Direction::Forward
                    ? Position::after(rows.front().id, rows.front().bytes)
                    : Position::before(rows.front().id, rows.front().bytes);
    freshSet_ = false;
    lastStatus_ = Status::Ok;
    return true;
}

bool FileManagerBase::readPage(const Order& order, const Position& from, Direction direction,
                               std::size_t n, std::vector<Row>& out) {
    if (!use()) return false;
    const bool ok = shown(file_->read(order, from, direction, n, out, filter_));
    lastStatus_ = ok ? Status::Ok : Status::Failed;
    return ok;
}

bool FileManagerBase::found(const Result<bool>& result) {
    if (!shown(result))
        lastStatus_ = Status::Failed;
    else
        lastStatus_ = result.value() ? Status::Ok : Status::NotFound;
    return lastStatus_ == Status::Ok;
}

void FileManagerBase::load(const Row& row) {
    if (!buffer_ || row.bytes.size() != desc_->recordSize) return;
    std::memcpy(buffer_, row.bytes.data(), row.bytes.size());
    current(row.id);
}

void FileManagerBase::current(RowId id) {
    hasCurrent_ = true;
    current_ = id;
    asRead_.assign(buffer_, buffer_ + desc_->recordSize);
}

void FileManagerBase::prime(bool keep) {
    if (!buffer_) return;
    if (!keep && blank_) std::memcpy(buffer_, blank_, desc_->recordSize);
    if (primeRule_) primeRule_(buffer_);
}

}  // namespace pordex::files
