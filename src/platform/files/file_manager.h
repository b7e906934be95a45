#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/files/error_manager.h"
#include "platform/files/layout.h"
#include "platform/files/record_file.h"
#include "platform/runtime/types.h"

namespace pordex::files {

// Reading in file order rather than by a key (set(FILE_ORDER)).
inline constexpr int FILE_ORDER = -1;

// The file manager of one file on one thread (the system's `Access:REW`): it knows the file, the
// thread's record buffer and the keys, opens the file at its first use and reports every failure
// through the error manager. Every operation works on the thread's record buffer.
//
// Files are opened lazily and counted: the relation manager's open() only registers a holder;
// the file is really opened at the first operation and closed when the last holder closes.
class FileManagerBase {
  public:
    FileManagerBase();
    ~FileManagerBase();
    FileManagerBase(const FileManagerBase&) = delete;
    FileManagerBase& operator=(const FileManagerBase&) = delete;

    // Set-up by the dictionary; before init and after kill every operation fails quietly.
    void init(const FileDesc& desc, std::byte* buffer, ErrorManager& errors, ErrorStatus* status);
    void kill();
    bool initialised() const { return desc_ != nullptr; }

    const FileDesc& desc() const { return *desc_; }

    // Counted opens, through the relation manager.
    void registerOpen();
    void releaseOpen();
    int openCount() const { return holders_; }
    // The file is really open (its first use has happened and no close has undone it).
    bool reallyOpen() const;

    // Completes the deferred open; false after a reported failure.
    bool use();
    // One attempt at the deferred open that does not wait for a lock another program holds:
    // false with waiting() while it holds it (see LockWait::Poll).
    bool tryUse();
    // How the file's open and changes meet a lock (LockWait), and whether the last of
    // them was held back by one.
    void setLockWait(LockWait wait);
    bool waiting() const;
    void clearWaiting() {
        if (file_) file_->clearWaiting();
    }
    // The record file, opened; nullptr after a reported failure or before init.
    RecordFile* file();

    // Reads the first record, in the order of `key`, whose key value equals the one in the
    // buffer. False when there is none (buffer unchanged, nothing shown) or after a reported
    // failure; lastStatus() tells which.
    bool fetch(int key);
    // Reads the record at `id` into the buffer.
    bool reget(RowId id);

    // The buffer as a new record; it becomes the current record. False after the message.
    bool insert();
    // The buffer replaces the current record (the one last read, fetched or inserted).
    bool update();
    // Deletes the current record.
    bool deleteRecord();

    // Number of records in the file; 0 after a reported failure.
    LONG count();

    // Sequential reading. set() starts at the beginning of the order (key index or FILE_ORDER):
    // next() then reads the first record, previous() the last. setAt() starts at the first
    // record whose key value is at or after the one in the buffer.
    void set(int key = FILE_ORDER);
    void setAt(int key);
    // Reads the following / preceding record into the buffer; false at the end of the order
    // (nothing shown) or after a reported failure.
    bool next();
    bool previous();

    // Pages for a list: up to `n` rows from `from` in `direction`, with the filter applied.
    bool readPage(const Order& order, const Position& from, Direction direction, std::size_t n,
                  std::vector<Row>& out);

    // Copies a row read by readPage into the buffer and makes it the current record.
    void load(const Row& row);

    // The current record's place, if there is one.
    bool hasCurrent() const { return hasCurrent_; }
    RowId current() const { return current_; }

    Status lastStatus() const { return lastStatus_; }
    // What went wrong in the file's last operation (NotOpen before its first use).
    ErrorCode lastError() const { return file_ ? file_->lastError() : ErrorCode::NotOpen; }

    // Prepares a new record in the buffer: cleared (texts blank, numbers 0) unless `keep`, then
    // the file's own rule (setPrimeRule).
    void prime(bool keep = false);

  protected:
    void setBlank(const void* blank) { blank_ = blank; }
    void setFilterBytes(RecordFilter filter) { filter_ = std::move(filter); }
    void setPrimeBytes(std::function<void(std::byte*)> rule) { primeRule_ = std::move(rule); }

  private:
    bool step(Direction direction);
    // Shows a failure the file returns, on this file's thread.
    template <class T>
    bool shown(const Result<T>& result) {
        return okOrReport(result, *errors_, status_);
    }
    // Takes a fetch's outcome into lastStatus_; true when a record was found.
    bool found(const Result<bool>& result);
    // The buffer now holds the record `id` as the store has it.
    void current(RowId id);

    const FileDesc* desc_ = nullptr;
    std::byte* buffer_ = nullptr;
    ErrorManager* errors_ = nullptr;
    ErrorStatus* status_ = nullptr;
    std::unique_ptr<RecordFile> file_;
    int holders_ = 0;
    bool hasCurrent_ = false;
    RowId current_ = 0;
    std::vector<std::byte> asRead_;  // the current record as it was read or last written
    Status lastStatus_ = Status::Ok;
    Order order_;
    Position position_;
    bool freshSet_ = true;  // right after set(): previous() reads from the end
    RecordFilter filter_;
    LockWait lockWait_ = LockWait::Block;
    const void* blank_ = nullptr;  // a cleared record of the file's type
    // The program's rule for new records: it belongs to the file, so init and kill keep it.
    std::function<void(std::byte*)> primeRule_;
};

// Typed on the file's record: `dct.Access.REW.record().N_SC_A`.
template <class R>
class FileManager : public FileManagerBase {
  public:
    R& record() { return *rec_; }
    const R& record() const { return *rec_; }

    void init(const FileDesc& desc, R& buffer, ErrorManager& errors, ErrorStatus* status) {
        static const R blank{};
        rec_ = &buffer;
        FileManagerBase::init(desc, reinterpret_cast<std::byte*>(&buffer), errors, status);
        setBlank(&blank);
    }

    // The program's rule for a new record of this file, applied by every prime().
    void setPrimeRule(std::function<void(R&)> rule) {
        if (!rule) {
            setPrimeBytes({});
            return;
        }
        setPrimeBytes(
            [rule = std::move(rule)](std::byte* bytes) { rule(*reinterpret_cast<R*>(bytes)); });
    }

    // A record test applied inside every read (next, previous, readPage); empty = all.
    void setFilter(std::function<bool(const R&)> test) {
        if (!test) {
            setFilterBytes({});
            return;
        }
        setFilterBytes([test = std::move(test)](const std::byte* bytes) {
            R r;
            std::memcpy(static_cast<void*>(&r), bytes, sizeof(R));
            return test(r);
        });
    }

  private:
    R* rec_ = nullptr;
};

// The relation manager of one file on one thread (the system's `Relate:REW`): windows open and
// close the file through it. There are no relations between the files.
template <class R>
class RelationManager {
  public:
    void init(FileManager<R>& file) { file_ = &file; }
    void kill() {
        if (file_) file_->kill();
        file_ = nullptr;
    }
    bool initialised() const { return file_ != nullptr; }

    // Registers a holder; the file is opened at its first use.
    void open() {
        if (file_) file_->registerOpen();
    }
    // Releases a holder; the last one closes the file.
    void close() {
        if (file_) file_->releaseOpen();
    }
    int openCount() const { return file_ ? file_->openCount() : 0; }

    FileManager<R>* file() { return file_; }

  private:
    FileManager<R>* file_ = nullptr;
};

}  // namespace pordex::files
