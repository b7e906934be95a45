#pragma once

#include <string_view>

namespace pordex::rew_form {

// The names of the payment-order form's controls that code and tests reach. The checks name the
// field that takes the focus by them too, so they live here rather than with the windows. An
// entry on a REW field is named after the field ("?REW:N_SC_A"); a second control on the same
// field (a list of values beside the entry) has ":2" after it.

inline constexpr std::string_view kRememberPayer = "?BUTTON10";  // «Запомнить плательщика»
inline constexpr std::string_view kCalculator = "?BUTTON13";    // the calculator
inline constexpr std::string_view kChooseVoCode = "?BUTTON12";  // the VO code from its list
inline constexpr std::string_view kChooseStandard = "?BUTTON6";  // «Выбрать стандартного»
inline constexpr std::string_view kControlOn = "?BUTTON14";  // «Восстановить контроль»
inline constexpr std::string_view kChooseFromList = "?BUTTON5";  // «Выбрать из списка»
inline constexpr std::string_view kRememberRecipient = "?BUTTON3";  // «Запомнить  получателя»
inline constexpr std::string_view kPrint = "?BUTTON4";       // «Напечатать»
inline constexpr std::string_view kControlOff = "?BUTTON8";  // «Снять контроль»
inline constexpr std::string_view kCopy = "?BUTTON9";        // «Скопировать»
inline constexpr std::string_view kOk = "?OK";            // OK, shown once the checks have passed
inline constexpr std::string_view kClose = "?CANCEL";     // «Закрыть»
inline constexpr std::string_view kConfirm = "?BUTTON7";  // «Готово???»: the checks
inline constexpr std::string_view kSingleTax = "?BUTTON15";  // «ЕНП»: the single tax payment
inline constexpr std::string_view kMessage = "?MES_REW";     // the message line
inline constexpr std::string_view kSheet = "?CURRENTTAB";    // the sheet behind the fields
inline constexpr std::string_view kTab = "?TAB:1";           // its one tab

// The entries (and lists of values, *_2) on the order's fields.
inline constexpr std::string_view N_D = "?REW:N_D";
inline constexpr std::string_view N_DOK = "?REW:N_DOK";
inline constexpr std::string_view P101 = "?REW:P101";
inline constexpr std::string_view P101_2 = "?REW:P101:2";
inline constexpr std::string_view STRI = "?REW:STRI";
inline constexpr std::string_view STRI_2 = "?REW:STRI:2";
inline constexpr std::string_view D_PLA = "?REW:D_PLA";
inline constexpr std::string_view N_SC_A = "?REW:N_SC_A";
inline constexpr std::string_view INN_PLA = "?REW:INN_PLA";
inline constexpr std::string_view P102 = "?REW:P102";
inline constexpr std::string_view N_PLA = "?REW:N_PLA";
inline constexpr std::string_view MFO_A = "?REW:MFO_A";
inline constexpr std::string_view K_SC_A = "?REW:K_SC_A";
inline constexpr std::string_view BANK_PLA = "?REW:BANK_PLA";
inline constexpr std::string_view MFO_B = "?REW:MFO_B";
inline constexpr std::string_view K_SC_B = "?REW:K_SC_B";
inline constexpr std::string_view N_BANK = "?REW:N_BANK";
inline constexpr std::string_view N_SC_B = "?REW:N_SC_B";
inline constexpr std::string_view INN_POL = "?REW:INN_POL";
inline constexpr std::string_view P103 = "?REW:P103";
inline constexpr std::string_view N_POL = "?REW:N_POL";
inline constexpr std::string_view SORT = "?REW:SORT";
inline constexpr std::string_view NDS = "?REW:NDS";
inline constexpr std::string_view SUMMA = "?REW:SUMMA";
inline constexpr std::string_view P104 = "?REW:P104";
inline constexpr std::string_view P105 = "?REW:P105";
inline constexpr std::string_view P106 = "?REW:P106";
inline constexpr std::string_view P106_2 = "?REW:P106:2";
inline constexpr std::string_view P107_1 = "?REW:P107_1";
inline constexpr std::string_view P107_1_2 = "?REW:P107_1:2";
inline constexpr std::string_view P107_2 = "?REW:P107_2";
inline constexpr std::string_view P107_3 = "?REW:P107_3";
inline constexpr std::string_view P108 = "?REW:P108";
inline constexpr std::string_view P108_2 = "?REW:P108:2";
inline constexpr std::string_view P109_1 = "?REW:P109_1";
inline constexpr std::string_view P109_2 = "?REW:P109_2";
inline constexpr std::string_view P109_3 = "?REW:P109_3";
inline constexpr std::string_view P110 = "?REW:P110";
inline constexpr std::string_view P110_2 = "?REW:P110:2";
inline constexpr std::string_view NAME = "?REW:NAME";
inline constexpr std::string_view D_DOK = "?REW:D_DOK";
inline constexpr std::string_view UIN = "?REW:UIN";
inline constexpr std::string_view NAZ_PL = "?REW:NAZ_PL";

}  // namespace pordex::rew_form
