#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/types.h"

namespace pordex {

// The rules of the tax fields and of the fields whose rules changed over the years, each as
// dated rows: the row in force on an order's date (its D_DOK) governs that order. An order
// dated before a rule's first row keeps the behaviour the program was designed with.
enum class TaxRule {
    HighestPriority,   // value: the highest priority (field 21) accepted
    Field110,          // value: 1 while field 110 is filled, 0 once it is not
    Status02,          // value: 1 while status 101 "02" is accepted
    SingleTaxAccount,  // text: the account whose fields 106-109 are each "0"; "" before it
    PaymentKinds,      // text: the values field 5 offers, "|" between them
    SingleTaxPayment,  // text: the single tax payment's 101|104|105|purpose; "" before it
};

struct TaxRuleRow {
    TaxRule rule;
    int year, month, day;  // the first day; 0 for the program's own rule
    long value;
    std::string_view text;
    std::string_view source;  // the act that set the rule
};

// Every row, by rule and then by first day.
std::span<const TaxRuleRow> taxRuleRows();

// The row of `rule` in force on `date`; an order without a date (0) follows today's.
const TaxRuleRow& taxRuleOn(TaxRule rule, LONG date);
inline long ruleValue(TaxRule rule, LONG date) {
    return taxRuleOn(rule, date).value;
}
inline std::string_view ruleText(TaxRule rule, LONG date) {
    return taxRuleOn(rule, date).text;
}

// Whether `account` (Windows-1251, as stored) is the single tax account on `date`.
bool singleTaxAccountOn(std::string_view account, LONG date);

// What is wrong with field 22 «Код» (the payment's unique identifier, UTF-8 message), or "" when
// it is empty, "0", or 20 or 25 digits, not all zeros, whose last digit is the control digit.
std::string uinProblem(std::string_view uin);

// The control digit of the digits before it.
int uinControlDigit(std::string_view digits);

}  // namespace pordex
