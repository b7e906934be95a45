#include "exchange/bank_exchange_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "data/globals.h"
#include "exchange/bank_exchange_format.h"
#include "orders/check_order.h"
#include "orders/dictionary_references.h"
#include "platform/runtime/date.h"

namespace pordex::exchange {
namespace {

// A text without the leading blanks of a right-aligned number or account.
template <std::size_t N>
std::string leftTrimmed(const Str<N>& field) {
    std::string t = field.utf8();
    t.erase(0, t.find_first_not_of(' '));
    return t;
}

std::string accountOf(const RewRecord& r) {
    return leftTrimmed(r.N_SC_A);
}

// Every failure of the checks names what to correct; a message left empty still says where.
std::string failureMessage(const CheckResult& r) {
    return r.message.empty() ? "Не прошло проверку (" + r.focus + ")" : r.message;
}

// The reference files do not change during one export, and a journal names the same few banks
// over and over: each key is fetched once.
class CachedReferences : public OrderReferences {
  public:
    explicit CachedReferences(OrderReferences& files) : files_(files) {}

    bool fetchMco(LONG mfo, McoRecord& out) override {
        return cached(mco_, mfo, out, [&](McoRecord& r) { return files_.fetchMco(mfo, r); });
    }
    bool fetchBik(LONG mfo9, BikRecord& out) override {
        return cached(bik_, mfo9, out, [&](BikRecord& r) { return files_.fetchBik(mfo9, r); });
    }
    bool fetchKsz(const Str<25>& ks, KszRecord& out) override {
        return cached(ksz_, std::string(ks.raw()), out,
                      [&](KszRecord& r) { return files_.fetchKsz(ks, r); });
    }
    bool fetchBl2(LONG bs2, Bl2Record& out) override {
        return cached(bl2_, bs2, out, [&](Bl2Record& r) { return files_.fetchBl2(bs2, r); });
    }

  private:
    template <class R>
    using Cache = std::pair<bool, R>;

    // A lookup whose file could not be read is passed on as such and not kept: it is no answer.
    template <class Map, class K, class R, class Fetch>
    bool cached(Map& map, const K& key, R& out, Fetch fetch) {
        auto it = map.find(key);
        if (it == map.end()) {
            Cache<R> entry{false, out};
            files_.clearReadFault();
            entry.first = fetch(entry.second);
            if (const ReadFault* fault = files_.readFault()) {
                noteReadFault(*fault);
                return false;
            }
            it = map.emplace(key, entry).first;
        }
        if (it->second.first) out = it->second.second;
        return it->second.first;
    }

    OrderReferences& files_;
    std::map<LONG, Cache<McoRecord>> mco_;
    std::map<LONG, Cache<BikRecord>> bik_;
    std::map<std::string, Cache<KszRecord>> ksz_;
    std::map<LONG, Cache<Bl2Record>> bl2_;
};

void stampNow(LONG& date, int& seconds) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    date = DATE(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

std::string rangeText(const ExportRequest& request) {
    return "с " + exchangeDate(request.from) + " по " + exchangeDate(request.to) +
           (request.account.empty() ? "" : " со счета " + request.account);
}

}  // namespace

std::string requestError(const ExportRequest& request) {
    if (request.from == 0 || request.to == 0 || request.from > request.to)
        return "Неверный период: " + rangeText(request);
    return {};
}

std::string ExportResult::summary() const {
    if (status != Status::Written && !error.empty()) return error;
    return "Выгружено: " + std::to_string(written) +
           ", не прошли проверку: " + std::to_string(failures.size());
}

std::vector<std::string> ExportResult::failureLines() const {
    std::vector<std::string> lines;
    for (const ExportFailure& f : failures)
        lines.push_back("N " + f.number + " от " + exchangeDate(f.date) + ": " + f.message);
    return lines;
}

int ExportResult::exitStatus() const {
    if (status == Status::Error) return 2;
    if (!failures.empty()) return 1;
    return status == Status::Written ? 0 : 2;
}

OrderList::OrderList(std::vector<RewRecord> orders) : orders_(std::move(orders)) {
    for (const RewRecord& r : orders_) {
        const std::string a = accountOf(r);
        if (std::find(accounts_.begin(), accounts_.end(), a) == accounts_.end())
            accounts_.push_back(a);
    }
}

bool OrderList::read(std::size_t i, RewRecord& out) {
    out = orders_[i];
    return true;
}

namespace {

// Rows taken per read of the file while looking for the range's orders, and orders read ahead
// inside one read of the file: large enough that a read's own cost is spread thin, small enough
// that a batch holds the file's lock for about a millisecond.
constexpr std::size_t kScanBatch = 1024;
constexpr std::size_t kReadBatch = 256;

// Fields of an order's stored bytes, without copying the whole order.
LONG dateIn(const std::byte* order) {
    LONG date;
    std::memcpy(&date, order + offsetof(RewRecord, D_DOK), sizeof date);
    return date;
}

Str<20> payerIn(const std::byte* order) {
    Str<20> account;
    std::memcpy(account.bytes, order + offsetof(RewRecord, N_SC_A), sizeof account.bytes);
    return account;
}

}  // namespace

// The orders' bytes laid end to end in an unnamed temporary file, read back one at a time. It
// has no name at any moment, so a killed export leaves nothing behind.
class JournalOrders::Copies {
  public:
    // False when the system gives no such file: the caller reads from the journal instead.
    bool open() {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
        if (ec) return false;
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        return fd_ >= 0;
    }
    ~Copies() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Adds one order's bytes; false once a write has failed.
    bool add(const std::vector<std::byte>& order) {
        if (!ok_ || order.size() != sizeof(RewRecord)) return ok_ = false;
        buffer_.append(reinterpret_cast<const char*>(order.data()), order.size());
        if (buffer_.size() >= kCopyBuffer) flush();
        return ok_;
    }
    // Ends the adding; false when a write failed.
    bool finish() {
        flush();
        return ok_;
    }
    // The i-th order added; false when it cannot be read back.
    bool get(std::size_t i, RewRecord& out) const {
        auto* to = reinterpret_cast<char*>(&out);
        std::size_t done = 0;
        while (done < sizeof out) {
            const ssize_t n = ::pread(fd_, to + done, sizeof out - done,
                                      static_cast<off_t>(i * sizeof out + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    static constexpr std::size_t kCopyBuffer = 1 << 20;

    void flush() {
        std::size_t done = 0;
        while (ok_ && done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok_ = false;
            else
                done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

    int fd_ = -1;
    bool ok_ = true;
    std::string buffer_;
};

JournalOrders::JournalOrders(Dictionary& dct, LONG from, LONG to, const std::string& account)
    : dct_(dct) {
    dct.Relate.REW.open();
    file_ = dct.Access.REW.file();
    if (!file_) {
        whole_ = false;
        return;
    }
    copies_ = std::make_unique<Copies>();
    if (!copies_->open()) copies_.reset();
    // The filter sees the stored bytes; only the date and the account are looked at.
    const files::RecordFilter taken = [from, to, &account](const std::byte* bytes) {
        const LONG date = dateIn(bytes);
        return date >= from && date <= to &&
               (account.empty() || leftTrimmed(payerIn(bytes)) == account);
    };
    std::map<std::string, Place> firstOf;  // account -> its first order
    std::vector<files::Row> page;
    files::Position at = files::Position::first();
    for (;;) {
        page.clear();
        if (!files::okOrReport(file_->read(files::Order::file(), at, files::Direction::Forward,
                                           kScanBatch, page, taken),
                               *file_)) {
            whole_ = false;
            break;
        }
        for (const files::Row& row : page) {
            const Place place{dateIn(row.bytes.data()), row.id, rows_.size()};
            rows_.push_back(place);
            if (copies_ && !copies_->add(row.bytes)) copies_.reset();
            const auto [it, added] = firstOf.emplace(leftTrimmed(payerIn(row.bytes.data())), place);
            if (!added && place < it->second) it->second = place;
        }
        if (page.size() < kScanBatch) break;
        at = files::Position::after(page.back().id, page.back().bytes);
    }
    if (copies_ && !copies_->finish()) copies_.reset();
    // File order is the order of entry, so date and place sort by date, then by entry.
    std::sort(rows_.begin(), rows_.end());
    std::vector<std::pair<Place, std::string>> firsts;
    for (const auto& [a, row] : firstOf) firsts.emplace_back(row, a);
    std::sort(firsts.begin(), firsts.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : firsts) accounts_.push_back(std::move(f.second));
}

JournalOrders::~JournalOrders() {
    dct_.Relate.REW.close();
}

void JournalOrders::readBatch(std::size_t i) {
    batchStart_ = i;
    batch_.resize(std::min(kReadBatch, rows_.size() - i));
    file_->beginReading();
    for (std::size_t k = 0; k < batch_.size(); ++k) {
        const Result<bool> got = file_->get(rows_[i + k].id, &batch_[k].order);
        batch_[k].ok = files::okOrReport(got, *file_) && got.value();
        // The rest is read again when asked for, so that a failure is reported for each.
        if (!got.ok()) {
            batch_.resize(k + 1);
            break;
        }
    }
    file_->endReading();
}

bool JournalOrders::read(std::size_t i, RewRecord& out) {
    if (!file_ || i >= rows_.size()) return false;
    // A copy that cannot be read back is read from the journal.
    if (copies_ && copies_->get(rows_[i].copy, out)) return true;
    if (i < batchStart_ || i >= batchStart_ + batch_.size()) readBatch(i);
    const Read& r = batch_[i - batchStart_];
    if (!r.ok) return false;
    out = r.order;
    return true;
}

std::vector<std::string> journalAccounts(Dictionary& dct) {
    std::set<std::string> accounts;
    auto& rew = dct.Access.REW;
    dct.Relate.REW.open();
    rew.set(FILE_ORDER);
    while (rew.next())
        if (!rew.record().N_SC_A.blank()) accounts.insert(accountOf(rew.record()));
    dct.Relate.REW.close();
    return {accounts.begin(), accounts.end()};
}

ExportResult exportOrders(OrderSource& orders, OrderReferences& files, const ExportRequest& request,
                          const FileOpener& opener, const ExportProgress& progress) {
    ExportResult result;
    const std::string range = rangeText(request);
    if (std::string e = requestError(request); !e.empty()) {
        result.status = ExportResult::Status::Error;
        result.error = std::move(e);
        return result;
    }
    if (!orders.whole()) {
        result.status = ExportResult::Status::Error;
        result.error = "Журнал платежных поручений не читается";
        return result;
    }
    if (orders.size() == 0) {
        result.error = "Нет платежных поручений " + range;
        return result;
    }

    ExchangeHeader header{request.from, request.to, request.createdDate, request.createdSeconds,
                          orders.accounts()};
    if (header.createdDate == 0) stampNow(header.createdDate, header.createdSeconds);
    std::unique_ptr<AtomicFile> file =
        opener ? opener(request.file) : std::make_unique<AtomicFile>(request.file);
    auto failWith = [&](std::string error) {
        file->abandon();
        result.status = ExportResult::Status::Error;
        result.written = 0;
        result.error = std::move(error);
        return result;
    };
    if (!file->open() || !file->write(headerText(header))) return failWith(file->error());

    CachedReferences refs(files);
    RewRecord order;
    std::string text;  // one order's section, its room kept from one order to the next
    for (std::size_t i = 0; i < orders.size(); ++i) {
        if (progress && !progress(i, orders.size())) {
            file->abandon();
            result.status = ExportResult::Status::Cancelled;
            result.written = 0;
            result.failures.clear();
            result.error = "Выгрузка отменена";
            return result;
        }
        if (!orders.read(i, order)) return failWith("Журнал платежных поручений не читается");
        // The checks run on a copy with flags of their own: control switched off or a VO code
        // waiting in the form must neither skip them nor change what is sent.
        RewRecord copy = order;
        FormFlags flags;
        std::string failure;
        if (order.N_DOK.raw().find("??") != std::string_view::npos) {
            failure = "Копия не перенумерована (номер с \"?\?\")";
        } else {
            const CheckResult r = CheckOrder(copy, refs, CheckMode::Save, flags);
            if (!r.passed) failure = failureMessage(r);
        }
        if (!failure.empty()) {
            result.failures.push_back(
                {leftTrimmed(order.N_DOK), order.D_DOK, order.SUMMA, failure});
            continue;
        }
        text.clear();
        appendDocumentText(text, copy);
        if (!file->write(text)) return failWith(file->error());
        ++result.written;
    }
    if (result.written == 0) {
        file->abandon();
        result.error = "Ни одно платежное поручение " + range + " не прошло проверку";
        return result;
    }
    if (!file->write(endText()) || !file->commit()) return failWith(file->error());
    result.status = ExportResult::Status::Written;
    return result;
}

ExportResult exportJournal(Dictionary& dct, const ExportRequest& request,
                           const ExportProgress& progress) {
    DictionaryReferences refs(dct);
    JournalOrders orders(dct, request.from, request.to, request.account);
    return exportOrders(orders, refs, request, {}, progress);
}

struct ExportJob::State {
    ExportRequest request;
    std::function<void(std::size_t)> observer;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    ExportResult result;  // written by the job's thread before `finished`
    std::mutex mutex;     // guards `reports`
    std::vector<files::ErrorReport> reports;
    std::thread thread;
};

namespace {

// Keeps the messages of the job's thread for the window's thread to show.
class KeptReports : public files::ErrorPresenter {
  public:
    KeptReports(std::mutex& mutex, std::vector<files::ErrorReport>& reports)
        : mutex_(mutex), reports_(reports) {}
    void present(const files::ErrorReport& report) override {
        std::lock_guard lock(mutex_);
        reports_.push_back(report);
    }

  private:
    std::mutex& mutex_;
    std::vector<files::ErrorReport>& reports_;
};

}  // namespace

ExportJob::ExportJob(ExportRequest request, std::function<void(std::size_t)> observer)
    : state_(std::make_shared<State>()) {
    state_->request = std::move(request);
    state_->observer = std::move(observer);
    state_->thread = std::thread([s = state_.get()] {
        files::ErrorManager errors;
        errors.setPresenter(std::make_shared<KeptReports>(s->mutex, s->reports));
        // A fatal message ends the program when the window's thread has shown it.
        errors.setEndProgram([] {});
        {
            Dictionary dct(Dictionary::Start::Now, nullptr, errors);
            s->result = exportJournal(dct, s->request, [s](std::size_t done, std::size_t total) {
                s->total = total;
                s->done = done;
                if (s->observer) s->observer(done);
                return !s->stop;
            });
        }
        s->finished = true;
    });
}

ExportJob::~ExportJob() {
    cancel();
    if (state_->thread.joinable()) state_->thread.join();
}

void ExportJob::cancel() {
    state_->stop = true;
}

bool ExportJob::finished() const {
    return state_->finished;
}

std::size_t ExportJob::done() const {
    return state_->done;
}

std::size_t ExportJob::total() const {
    return state_->total;
}

const ExportResult& ExportJob::result() const {
    if (state_->thread.joinable() && state_->finished) state_->thread.join();
    return state_->result;
}

void ExportJob::reportFileErrors(files::ErrorManager& errors) {
    std::vector<files::ErrorReport> reports;
    {
        std::lock_guard lock(state_->mutex);
        reports.swap(state_->reports);
    }
    for (const files::ErrorReport& r : reports) {
        // The text of a fatal one carries its ending already; the manager appends it again.
        std::string text = r.text;
        if (r.kind == files::ErrorKind::Fatal && text.ends_with(files::kFatalSuffix))
            text.resize(text.size() - files::kFatalSuffix.size());
        errors.report(r.kind, r.title, text);
    }
}

}  // namespace pordex::exchange
