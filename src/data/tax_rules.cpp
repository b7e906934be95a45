#include "data/tax_rules.h"

#include <algorithm>

#include "platform/runtime/date.h"

namespace pordex {
namespace {

constexpr TaxRuleRow kRows[] = {
    {TaxRule::HighestPriority, 0, 0, 0, 6, "", "ст. 855 ГК РФ в ред. до 31.12.2013"},
    {TaxRule::HighestPriority, 2013, 12, 31, 5, "",
     "Федеральный закон от 02.12.2013 № 345-ФЗ (ст. 855 ГК РФ)"},
    {TaxRule::Field110, 0, 0, 0, 1, "", "приказ Минфина России от 12.11.2013 № 107н"},
    {TaxRule::Field110, 2016, 3, 28, 0, "", "приказ Минфина России от 30.11.2015 № 148н"},
    {TaxRule::Status02, 0, 0, 0, 1, "", "приказ Минфина России от 12.11.2013 № 107н"},
    {TaxRule::Status02, 2024, 1, 1, 0, "",
     "приказ Минфина России от 12.11.2013 № 107н в ред., действующей с 01.01.2024"},
    {TaxRule::SingleTaxAccount, 0, 0, 0, 0, "", "до единого налогового счета"},
    {TaxRule::SingleTaxAccount, 2023, 1, 1, 0, "03100643000000018500",
     "Федеральный закон от 14.07.2022 № 263-ФЗ (единый налоговый счет)"},
    {TaxRule::PaymentKinds, 0, 0, 0, 0, " |ЭЛЕКТРОННО|ПОЧТОЙ|ТЕЛЕГРАФОМ|_______________________",
     "Положение Банка России от 19.06.2012 № 383-П"},
    {TaxRule::PaymentKinds, 2021, 9, 10, 0, " |срочно",
     "Положение Банка России от 29.06.2021 № 762-П"},
    {TaxRule::SingleTaxPayment, 0, 0, 0, 0, "", "до единого налогового платежа"},
    {TaxRule::SingleTaxPayment, 2023, 1, 1, 0, "01|18201061201010000510|0|Единый налоговый платеж",
     "Федеральный закон от 14.07.2022 № 263-ФЗ; КБК единого налогового платежа по кодам "
     "бюджетной классификации Минфина России"},
};

LONG firstDay(const TaxRuleRow& r) {
    return r.year == 0 ? 0 : DATE(r.month, r.day, r.year);
}

}  // namespace

std::span<const TaxRuleRow> taxRuleRows() {
    return kRows;
}

const TaxRuleRow& taxRuleOn(TaxRule rule, LONG date) {
    if (date == 0) date = today();
    const TaxRuleRow* found = nullptr;
    for (const TaxRuleRow& r : kRows)
        if (r.rule == rule && (!found || firstDay(r) <= date)) found = &r;
    return *found;
}

bool singleTaxAccountOn(std::string_view account, LONG date) {
    while (!account.empty() && account.front() == ' ') account.remove_prefix(1);
    while (!account.empty() && account.back() == ' ') account.remove_suffix(1);
    const std::string_view single = ruleText(TaxRule::SingleTaxAccount, date);
    return !single.empty() && account == single;
}

int uinControlDigit(std::string_view digits) {
    for (const int start : {1, 3}) {
        long sum = 0;
        int w = start;
        for (const char c : digits) {
            sum += (c - '0') * w;
            w = w == 10 ? 1 : w + 1;
        }
        if (sum % 11 != 10) return static_cast<int>(sum % 11);
    }
    return 0;
}

std::string uinProblem(std::string_view uin) {
    while (!uin.empty() && uin.back() == ' ') uin.remove_suffix(1);
    while (!uin.empty() && uin.front() == ' ') uin.remove_prefix(1);
    if (uin.empty() || uin == "0") return {};
    const bool digits =
        std::all_of(uin.begin(), uin.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || (uin.size() != 20 && uin.size() != 25))
        return "Код (22): 0 или УИН из 20 или 25 цифр";
    if (uin.find_first_not_of('0') == std::string_view::npos)
        return "Код (22): УИН не может состоять из одних нулей";
    if (uinControlDigit(uin.substr(0, uin.size() - 1)) != uin.back() - '0')
        return "Код (22): неверный контрольный разряд УИН";
    return {};
}

}  // namespace pordex
