#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/records.h"
#include "exchange/bank_exchange_file.h"
#include "orders/order_references.h"
#include "platform/runtime/types.h"

namespace pordex::exchange {

// What to send: the orders dated `from` to `to` (both included) from one payer's account, or
// from every account when `account` is empty, into `file`.
struct ExportRequest {
    LONG from = 0;
    LONG to = 0;
    std::string account;  // UTF-8
    std::filesystem::path file;
    LONG createdDate = 0;  // for the file's header; 0: now
    int createdSeconds = 0;
};

// What is wrong with the request before any order is read (an empty or reversed range), or
// nothing.
std::string requestError(const ExportRequest& request);

// An order left out, with the check's message (UTF-8).
struct ExportFailure {
    std::string number;
    LONG date = 0;
    REAL amount = 0;
    std::string message;
};

struct [[nodiscard]] ExportResult {
    enum class Status {
        Written,    // the file holds every order that passed (some may have failed)
        Nothing,    // no order to write: none in the range, or none passed; no file written
        Error,      // the file could not be written; the target is as it was
        Cancelled,  // stopped by the user; the target is as it was
    };
    Status status = Status::Nothing;
    int written = 0;
    std::vector<ExportFailure> failures;
    std::string error;  // UTF-8: why nothing was written, for Nothing and Error

    // "Выгружено: 12, не прошли проверку: 1", or the reason nothing was written.
    std::string summary() const;
    // One line per failed order: "N 17 от 01.12.2026: Ошибочный код БИК ???".
    std::vector<std::string> failureLines() const;
    // 0: every order of the range went out; 1: some failed their checks; 2: an error (or
    // nothing in the range).
    int exitStatus() const;
};

// The orders to send, in the order they are written, read one at a time so that a large journal
// is never held in memory whole.
class OrderSource {
  public:
    virtual ~OrderSource() = default;
    virtual std::size_t size() const = 0;
    // The i-th order; false when it cannot be read (the failure has been reported).
    virtual bool read(std::size_t i, RewRecord& out) = 0;
    // The payer's accounts of the orders (UTF-8), in the order they first appear.
    virtual const std::vector<std::string>& accounts() const = 0;
    // False when the orders could not all be found: a read failed on the way.
    virtual bool whole() const { return true; }
};

// Orders already in memory.
class OrderList : public OrderSource {
  public:
    explicit OrderList(std::vector<RewRecord> orders);
    std::size_t size() const override { return orders_.size(); }
    bool read(std::size_t i, RewRecord& out) override;
    const std::vector<std::string>& accounts() const override { return accounts_; }

  private:
    std::vector<RewRecord> orders_;
    std::vector<std::string> accounts_;
};

// The orders of the journal dated within the range and, when `account` is not empty, from that
// payer's account; by date, then in the order they were entered. Reads REW through the thread's
// file manager's file, which reports a failed read.
//
// One pass through the file finds the orders and copies them, as they pass, into an unnamed
// temporary file (in the system's folder for them): reading them back in date order costs one
// read of that file each, not a look-up in the journal, and memory stays the same whatever the
// range holds. Where no such file can be had, the orders are read from the journal a batch
// ahead, each batch inside one read of the file, so that its lock is taken once per batch and
// let go between batches for the writers of other windows.
class JournalOrders : public OrderSource {
  public:
    JournalOrders(Dictionary& dct, LONG from, LONG to, const std::string& account);
    ~JournalOrders() override;
    JournalOrders(const JournalOrders&) = delete;
    JournalOrders& operator=(const JournalOrders&) = delete;

    std::size_t size() const override { return rows_.size(); }
    bool read(std::size_t i, RewRecord& out) override;
    const std::vector<std::string>& accounts() const override { return accounts_; }
    bool whole() const override { return whole_; }

  private:
    struct Read {
        RewRecord order;
        bool ok = false;
    };
    struct Place {
        LONG date;
        files::RowId id;
        std::size_t copy;  // where the copy lies in the temporary file
        bool operator<(const Place& o) const { return date != o.date ? date < o.date : id < o.id; }
    };
    class Copies;
    // Reads the batch that starts at the i-th order from the journal.
    void readBatch(std::size_t i);

    Dictionary& dct_;
    files::RecordFile* file_ = nullptr;
    bool whole_ = true;
    std::vector<Place> rows_;         // in the order to write
    std::unique_ptr<Copies> copies_;  // none: read from the journal
    std::vector<std::string> accounts_;
    std::vector<Read> batch_;  // the orders from batchStart_ on
    std::size_t batchStart_ = 0;
};

// The payer's accounts found in the journal (UTF-8, sorted, each once).
std::vector<std::string> journalAccounts(Dictionary& dct);

using FileOpener = std::function<std::unique_ptr<AtomicFile>(const std::filesystem::path&)>;

// Told how far an export has come (`done` of `total` orders); returns false to stop it, which
// leaves the target as it was.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Checks a copy of each order (the orders themselves are not changed) and writes those that
// pass into the file. An order whose number holds "??" (a copy not yet renumbered) or whose
// amount is not above zero fails as well. Only a complete file appears under the name. The
// header names the accounts of the range.
ExportResult exportOrders(OrderSource& orders, OrderReferences& refs, const ExportRequest& request,
                          const FileOpener& opener = {}, const ExportProgress& progress = {});

// The journal's orders of the request through the thread's data store: JournalOrders, the
// reference files through the thread's managers, exportOrders.
ExportResult exportJournal(Dictionary& dct, const ExportRequest& request,
                           const ExportProgress& progress = {});

// An export run on a thread of its own, with a data store of its own (connections belong to the
// thread that opened them), so that the window that started it stays live. The failures of the
// files it meets are kept, not shown, and handed over with the result: messages are shown by
// the window's thread. Ending the job stops the export and waits for its thread.
class ExportJob {
  public:
    // `observer`, when set, is called on the job's thread each time an order is done.
    explicit ExportJob(ExportRequest request, std::function<void(std::size_t done)> observer = {});
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Asks the export to stop after the order it is checking; nothing is written then.
    void cancel();
    bool finished() const;
    // How far it has come: orders done and orders of the range (0 while they are being found).
    std::size_t done() const;
    std::size_t total() const;
    // Once finished: the outcome, and the failures of the files to show (reported through
    // `errors` on the caller's thread; a fatal one ends the program as usual).
    const ExportResult& result() const;
    void reportFileErrors(files::ErrorManager& errors = files::globalErrors());

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace pordex::exchange
