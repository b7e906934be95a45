#include "exchange/bank_exchange_export.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

#include "data/globals.h"
#include "exchange/bank_exchange_format.h"
#include "orders/check_order.h"
#include "orders/dictionary_references.h"
#include "platform/runtime/date.h"

namespace pordex::exchange {
namespace {

std::string accountOf(const RewRecord& r) {
    std::string a = r.N_SC_A.utf8();
    a.erase(0, a.find_first_not_of(' '));
    return a;
}

// The checks leave some failures without a message (a required field left empty, a VAT rate
// that is no number): name the field, so the list says what to correct.
std::string failureMessage(const CheckResult& r, const RewRecord& checked) {
    if (!r.message.empty()) return r.message;
    static const std::pair<std::string_view, std::string_view> fields[] = {
        {"?REW:MFO_B", "БИК банка получателя"}, {"?REW:N_SC_B", "счет получателя"},
        {"?REW:INN_POL", "ИНН получателя"},     {"?REW:N_POL", "получатель"},
        {"?REW:SORT", "приоритет платежа"},     {"?REW:NDS", "ставка НДС"},
        {"?REW:SUMMA", "сумма платежа"},        {"?REW:NAME", "назначение платежа"},
    };
    for (const auto& [control, label] : fields) {
        if (r.focus != control) continue;
        if (control == "?REW:NDS" && !checked.NDS.blank())
            return "Ставка НДС не число: " + checked.NDS.utf8();
        return "Не заполнено: " + std::string(label);
    }
    return "Не прошло проверку (" + r.focus + ")";
}

std::string numberOf(const RewRecord& r) {
    std::string n = r.N_DOK.utf8();
    n.erase(0, n.find_first_not_of(' '));
    return n;
}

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

std::vector<RewRecord> journalOrders(Dictionary& dct, LONG from, LONG to,
                                     const std::string& account) {
    std::vector<RewRecord> out;
    auto& rew = dct.Access.REW;
    dct.Relate.REW.open();
    rew.setFilter([from, to, &account](const RewRecord& r) {
        return r.D_DOK >= from && r.D_DOK <= to && (account.empty() || accountOf(r) == account);
    });
    rew.set(FILE_ORDER);
    while (rew.next()) out.push_back(rew.record());
    rew.setFilter({});
    dct.Relate.REW.close();
    std::stable_sort(out.begin(), out.end(),
                     [](const RewRecord& a, const RewRecord& b) { return a.D_DOK < b.D_DOK; });
    return out;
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

ExportResult exportOrders(const std::vector<RewRecord>& orders, OrderReferences& refs,
                          const ExportRequest& request, const FileOpener& opener) {
    ExportResult result;
    const std::string range = rangeText(request);
    if (std::string e = requestError(request); !e.empty()) {
        result.status = ExportResult::Status::Error;
        result.error = std::move(e);
        return result;
    }
    if (orders.empty()) {
        result.error = "Нет платежных поручений " + range;
        return result;
    }

    // The checks run with their own flags: control switched off or a VO code waiting in the
    // form must neither skip them nor change what is sent.
    std::vector<RewRecord> passed;
    std::vector<std::string> accounts;
    for (const RewRecord& order : orders) {
        RewRecord copy = order;
        Globals flags;
        std::string failure;
        if (order.N_DOK.raw().find("??") != std::string_view::npos) {
            failure = "Копия не перенумерована (номер с \"??\")";
        } else {
            const CheckResult r = CheckOrder(copy, refs, CheckMode::Save, flags);
            if (!r.passed)
                failure = failureMessage(r, copy);
            else if (!(copy.SUMMA > 0))
                failure = "Сумма платежа должна быть больше нуля";
        }
        if (!failure.empty()) {
            result.failures.push_back({numberOf(order), order.D_DOK, order.SUMMA, failure});
            continue;
        }
        const std::string a = accountOf(copy);
        if (std::find(accounts.begin(), accounts.end(), a) == accounts.end()) accounts.push_back(a);
        passed.push_back(copy);
    }
    if (passed.empty()) {
        result.error = "Ни одно платежное поручение " + range + " не прошло проверку";
        return result;
    }

    ExchangeHeader header{request.from, request.to, request.createdDate, request.createdSeconds,
                          accounts};
    if (header.createdDate == 0) stampNow(header.createdDate, header.createdSeconds);

    std::unique_ptr<AtomicFile> file =
        opener ? opener(request.file) : std::make_unique<AtomicFile>(request.file);
    bool ok = file->open() && file->write(headerText(header));
    for (std::size_t i = 0; ok && i < passed.size(); ++i) ok = file->write(documentText(passed[i]));
    ok = ok && file->write(endText()) && file->commit();
    if (!ok) {
        file->abandon();
        result.status = ExportResult::Status::Error;
        result.error = file->error();
        return result;
    }
    result.status = ExportResult::Status::Written;
    result.written = static_cast<int>(passed.size());
    return result;
}

ExportResult exportJournal(Dictionary& dct, const ExportRequest& request) {
    const std::vector<RewRecord> orders =
        journalOrders(dct, request.from, request.to, request.account);
    DictionaryReferences refs(dct);
    return exportOrders(orders, refs, request);
}

}  // namespace pordex::exchange
