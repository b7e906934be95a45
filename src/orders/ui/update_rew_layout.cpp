#include "orders/ui/update_rew_layout.h"

#include "orders/ui/update_rew.h"
#include "platform/ui/window_procedure.h"

#include <vector>

namespace pordex {
namespace {

using ui::Color;
using ui::ControlDecl;
using ui::ControlKind;
using Lines = std::vector<std::string_view>;

// Everything but the top and bottom button rows lies on the sheet.
ControlDecl sheetPrompt(std::string_view text, int x, int y, Color color = Color::Default) {
    return ui::prompt(text, x, y, color);
}

ControlDecl entry(std::string_view name, std::string_view use, std::string_view picture, int x,
                  int y, int w = -1, int h = 10, Lines tooltip = {}) {
    ControlDecl d = ui::entry(name, use, picture, x, y, w, h);
    d.tooltip = std::move(tooltip);
    return d;
}

ControlDecl spin(std::string_view name, std::string_view use, std::string_view picture,
                 std::string_view values, int x, int y, int w, int h, Lines tooltip) {
    return {.kind = ControlKind::Spin,
            .name = name,
            .x = x,
            .y = y,
            .w = w,
            .h = h,
            .use = use,
            .picture = picture,
            .values = values,
            .tooltip = std::move(tooltip)};
}

ControlDecl formButton(std::string_view name, std::string_view text, int x, int y, int w, int h) {
    return ui::button(name, text, x, y, w, h);
}

ControlDecl iconButton(std::string_view name, std::string_view icon, int x, int y, int w, int h,
                       Lines tooltip) {
    return {.kind = ControlKind::Button,
            .name = name,
            .x = x,
            .y = y,
            .w = w,
            .h = h,
            .tooltip = std::move(tooltip),
            .icon = icon};
}

const Lines kTip101 = {"01-налогоплательщик",
                       "02-налоговый агент",
                       "03-сборщик налогов и сборов",
                       "04-налоговый орган",
                       "05-служба суд.приставов Минюста РФ",
                       "06-участник ВЭД",
                       "07-таможенный орган",
                       "08-плательщик иных обязательных платежей"};

const Lines kTip106 = {
    "00-на усмотрение налоговых органов",
    "ТП-платежи текущего года",
    "ЗД-добровольное погашение задолжен. по истекшим налоговым периодам при отсутствии "
    "требований об уплате налогов",
    "ТР-погашение задолженности по требованию от налогового органа",
    "РС-погашение рассроченной задолженности",
    "ОТ-погашение отсроченной задолженности",
    "РТ-погашение реструктурируемой задолженности",
    "ВУ-погашение отсроченной задолженности в связи с введ. внеш. управ.",
    "пог.задолж.:ПР-приост.к взыск.;АП-по акту провер.;АР-по исп.док."};

const Lines kTip107 = {"Д1-платеж за первую декаду месяца",
                       "Д2-платеж за вторую декаду месяца",
                       "Д3-платеж за третью декаду месяца",
                       "МС-месячные платежи",
                       "КВ-квартальные платежи",
                       "ПЛ-полугодовые платежи",
                       "ГД-годовые платежи"};

const Lines kTip108 = {"00-для показателей платежа ТП или ЗД",
                       "ТР-номер требования об оплате от налогового органа",
                       "РС-номер решения о рассрочке",
                       "ОТ-номер решения об отсрочке",
                       "РТ-номер решения о реструктуризации",
                       "ПР-номер решения о приостановлении взыскания",
                       "ВУ-номер дела или материала, рассмотренного арбитражным судом",
                       "АП-номер акта проверки",
                       "АР-номер исполн.документа и возбужденного",
                       "      на основании его исполнительного производства"};

const Lines kTip110 = {"00-на усмотрение нал.органа",
                       "НС-уплата налога или сбора",
                       "АВ-уплата аванса или предоплата(вт.ч.декадные платежи)",
                       "ПЕ-уплата пени",
                       "ПЦ-уплата процентов",
                       "СА-налоговые санкции,установл.нал.кодексом",
                       "АШ-административные штрафы",
                       "ИШ-иные штрафы"};

const Lines kTipNds = {"Если >0-то автоматический расчет и вставка",
                       "      \"в т.ч. НДС  ХХ %  <сумма НДС>\"",
                       "Если=0-то вставка \"НДС не облагается\"",
                       "Если=-1-то без записи об НДС в назначении", "      платежа"};

// What a screen reader calls the fields no prompt names, or whose prompt says too little to
// tell the payer's from the recipient's.
struct Spoken {
    std::string_view name, spoken;
};
const Spoken kSpoken[] = {
    {rew_form::N_D, "Отметка номера документа"},
    {rew_form::N_DOK, "Номер документа"},
    {rew_form::P101, "Статус плательщика (101)"},
    {rew_form::STRI, "Вид платежа"},
    {rew_form::STRI_2, "Вид платежа: выбор из списка"},
    {rew_form::N_SC_A, "Счет плательщика"},
    {rew_form::INN_PLA, "ИНН плательщика"},
    {rew_form::P102, "КПП плательщика (102)"},
    {rew_form::N_PLA, "Наименование плательщика"},
    {rew_form::MFO_A, "БИК банка плательщика"},
    {rew_form::K_SC_A, "Корсчет банка плательщика"},
    {rew_form::BANK_PLA, "Наименование банка плательщика"},
    {rew_form::MFO_B, "БИК банка получателя"},
    {rew_form::K_SC_B, "Корсчет банка получателя"},
    {rew_form::N_BANK, "Наименование банка получателя"},
    {rew_form::N_SC_B, "Счет получателя"},
    {rew_form::INN_POL, "ИНН получателя"},
    {rew_form::P103, "КПП получателя (103)"},
    {rew_form::N_POL, "Наименование получателя"},
    {rew_form::P104, "КБК (104)"},
    {rew_form::P105, "ОКАТО (105)"},
    {rew_form::P106, "Показатель основания платежа (106)"},
    {rew_form::P107_1, "Налоговый период (107): вид периода"},
    {rew_form::P107_2, "Налоговый период (107): номер периода"},
    {rew_form::P107_3, "Налоговый период (107): год"},
    {rew_form::P108, "Показатель номера документа (108)"},
    {rew_form::P109_1, "Дата документа (109): день"},
    {rew_form::P109_2, "Дата документа (109): месяц"},
    {rew_form::P109_3, "Дата документа (109): год"},
    {rew_form::P110, "Показатель типа платежа (110)"},
    {rew_form::NAME, "Назначение платежа"},
    {rew_form::UIN, "Код (22): УИН"},
    {rew_form::NAZ_PL, "Назначение платежа, код (20)"},
};

}  // namespace

// The controls with their handlers; a friend of the form, whose handlers are its own.
struct UpdateRewLayout {
    template <auto Method>
    static ui::Handler on() {
        return ui::handler<Method>();
    }
    static std::vector<ControlDecl> build();
};

std::vector<ControlDecl> UpdateRewLayout::build() {
    std::vector<ControlDecl> c;
    // 1-2: the single-tab sheet behind everything but the top and bottom button rows.
    c.push_back({.kind = ControlKind::Sheet,
                 .name = rew_form::kSheet,
                 .x = 0,
                 .y = 13,
                 .w = 431,
                 .h = 253});
    c.push_back({.kind = ControlKind::Tab, .name = rew_form::kTab});
    c.push_back(
        ui::on(formButton(rew_form::kRememberPayer, "Запомнить плательщика", 183, 0, 99, 12),
               on<&UpdateRewWindow::rememberPayer>()));                 // 3
    c.push_back(entry(rew_form::N_D, "REW:N_D", "s1", 72, 18));         // 4
    c.push_back(entry(rew_form::N_DOK, "REW:N_DOK", "s5", 88, 18));     // 5
    c.push_back(entry(rew_form::P101, "REW:P101", "s2", 311, 18, 15));  // 6
    c.push_back(spin(rew_form::P101_2, "REW:P101", "s2", "01|02|03|04|05|06|07|08", 281, 18, 25, 10,
                     kTip101));                                          // 7
    c.push_back(entry(rew_form::STRI, "REW:STRI", "s10", 116, 31, 55));  // 8
    {
        ControlDecl date = entry(rew_form::D_PLA, "REW:D_PLA", "D6b", 370, 31, -1, 10,
                                 {"Двойной клик левой кнопкой", "мыши - выбор из календаря"});
        date.onDoubleClick = on<&UpdateRewWindow::pickPaymentDate>();
        c.push_back(date);
    }                                                                         // 9
    c.push_back(entry(rew_form::N_SC_A, "REW:N_SC_A", "s20", 70, 43));        // 10
    c.push_back(sheetPrompt("ИНН:", 162, 43));                                // 11
    c.push_back(entry(rew_form::INN_PLA, "REW:INN_PLA", "s12", 182, 43));     // 12
    c.push_back(entry(rew_form::P102, "REW:P102", "s12", 262, 42));           // 13
    c.push_back(sheetPrompt("КПП:", 242, 43));                                // 14
    c.push_back(entry(rew_form::N_PLA, "REW:N_PLA", "s160", 4, 55, 338, 9));  // 15
    c.push_back(
        ui::on(entry(rew_form::MFO_A, "REW:MFO_A", "n09b", 90, 66, -1, 10,
                     {"Введите БИК и нажмите  ENTER", "реквизиты Банка вставятся автоматически"}),
               on<&UpdateRewWindow::payerBikLeft>()));  // 16
    c.push_back(ui::on(
        iconButton(rew_form::kCalculator, ":/icons/calc.png", 369, 60, 21, 14, {"Калькулятор"}),
        on<&UpdateRewWindow::startCalculator>()));                              // 17
    c.push_back(entry(rew_form::K_SC_A, "REW:K_SC_A", "s20", 222, 65));         // 18
    c.push_back(entry(rew_form::BANK_PLA, "REW:BANK_PLA", "s80", 4, 77, 339));  // 19
    c.push_back(
        ui::on(entry(rew_form::MFO_B, "REW:MFO_B", "n09b", 136, 92, -1, 10,
                     {"Введите БИК и нажмите ENTER", "реквизиты банка вставятся автоматически"}),
               on<&UpdateRewWindow::recipientBikLeft>()));                          // 20
    c.push_back(entry(rew_form::K_SC_B, "REW:K_SC_B", "s20", 115, 104, -1, 9));     // 21
    c.push_back(entry(rew_form::N_BANK, "REW:N_BANK", "s80", 71, 115, 277));        // 22
    c.push_back(entry(rew_form::N_SC_B, "REW:N_SC_B", "s20", 130, 127));            // 23
    c.push_back(entry(rew_form::INN_POL, "REW:INN_POL", "s12", 247, 126));          // 24
    c.push_back(entry(rew_form::P103, "REW:P103", "s12", 332, 127));                // 25
    c.push_back(sheetPrompt("КПП:", 309, 127));                                     // 26
    c.push_back(entry(rew_form::N_POL, "REW:N_POL", "s160", 38, 139, 317));         // 27
    c.push_back(entry(rew_form::SORT, "REW:SORT", "n_1b", 78, 153));                // 28
    c.push_back(entry(rew_form::NDS, "REW:NDS", "s2", 186, 154, -1, 10, kTipNds));  // 29
    c.push_back(sheetPrompt("Сумма платежа:", 281, 154));                           // 30
    {
        ControlDecl summa = entry(rew_form::SUMMA, "REW:SUMMA", "n18.2b", 340, 154);  // 31
        summa.bold = true;
        c.push_back(summa);
    }
    c.push_back(entry(rew_form::P104, "REW:P104", "s20", 26, 174));           // 32
    c.push_back(entry(rew_form::P105, "REW:P105", "s11", 147, 174));          // 33
    c.push_back(entry(rew_form::P106, "REW:P106", "s2", 365, 174, 20));       // 34
    c.push_back(sheetPrompt("Показатель налогового периода(107):", 5, 188));  // 35
    c.push_back(spin(rew_form::P107_1_2, "REW:P107_1", "s2", "00|Д1|Д2|Д3|МС|КВ|ПЛ|ГД", 137, 188,
                     26, 9, kTip107));                                           // 36
    c.push_back(entry(rew_form::P107_1, "REW:P107_1", "s2", 165, 188, -1, -1));  // 37
    c.push_back(entry(rew_form::P107_2, "REW:P107_2", "s2", 185, 188, -1, -1));  // 38
    c.push_back(entry(rew_form::P107_3, "REW:P107_3", "s4", 204, 188, -1, -1));  // 39
    c.push_back(sheetPrompt("Показатель номера д-та(108):", 232, 188));          // 40
    // The list offers the prefix; the number is typed after it.
    c.push_back(spin(rew_form::P108_2, "REW:P108", "s15", "  |00|ТР|РС|ОТ|РТ|ПР|ВУ|АП|АР", 335, 189,
                     29, 10, kTip108));                                          // 41
    c.push_back(entry(rew_form::P108, "REW:P108", "s15", 366, 188, 62));         // 42
    c.push_back(sheetPrompt("Показатель даты документа(109):", 6, 201));         // 43
    c.push_back(entry(rew_form::P109_1, "REW:P109_1", "s2", 125, 201, -1, -1));  // 44
    c.push_back(entry(rew_form::P109_2, "REW:P109_2", "s2", 143, 201, -1, -1));  // 45
    c.push_back(entry(rew_form::P109_3, "REW:P109_3", "s4", 161, 201, -1, -1));  // 46
    c.push_back(sheetPrompt("Показатель типа платежа(110):", 196, 201));         // 47
    c.push_back(spin(rew_form::P110_2, "REW:P110", "s2", "00|НС|АВ|ПЕ|ПЦ|СА|АШ|ИШ", 305, 201, 25,
                     10,
                     kTip110));                                      // 48
    c.push_back(entry(rew_form::P110, "REW:P110", "s2", 335, 202));  // 49
    c.push_back(ui::on(iconButton(rew_form::kChooseVoCode, ":/icons/vo.png", 399, 200, 25, 14,
                                  {"Вставить код VO для", "операций с нерезидентами"}),
                       on<&UpdateRewWindow::chooseVoCode>()));  // 50
    c.push_back(
        ui::on(formButton(rew_form::kChooseStandard, "Выбрать стандартного", 226, 91, 107, 12),
               on<&UpdateRewWindow::chooseRecipient>()));  // 51
    c.push_back(ui::on(formButton(rew_form::kControlOn, "Восстановить контроль", 333, 14, 95, 12),
                       on<&UpdateRewWindow::controlOn>()));  // 52
    c.push_back(sheetPrompt("(+Enter)", 192, 92));           // 53
    c.push_back(sheetPrompt("Корсчет:", 76, 103));           // 54
    c.push_back(sheetPrompt("Дата документа:", 118, 19));    // 55
    c.push_back(sheetPrompt("Вид платежа:", 1, 31));         // 56
    c.push_back(
        sheetPrompt("(выбор стрелк.+клик мышью в поле ввода)", 173, 30, Color::Blue));  // 57
    c.push_back(spin(rew_form::STRI_2, "REW:STRI", "s10",
                     " |ЭЛЕКТРОННО|ПОЧТОЙ|ТЕЛЕГРАФОМ|_______________________", 47, 31, 65, 10,
                     {}));                                    // 58
    c.push_back(sheetPrompt("Срок платежа:", 320, 31));       // 59
    c.push_back(sheetPrompt("Плательщик:счет:", 5, 43));      // 60
    c.push_back(sheetPrompt("Расчетный счет:", 72, 126));     // 61
    c.push_back(sheetPrompt("ИНН:", 224, 126));               // 62
    c.push_back(sheetPrompt("ИМЯ:", 9, 139));                 // 63
    c.push_back(sheetPrompt("Приоритет платежа:", 5, 153));   // 64
    c.push_back(sheetPrompt("Назначение платежа:", 6, 210));  // 65
    c.push_back({.kind = ControlKind::TextBox,
                 .name = rew_form::NAME,
                 .x = 7,
                 .y = 222,
                 .w = 331,
                 .h = 31,
                 .use = "REW:NAME",
                 .picture = "s210"});  // 66
    c.push_back({.kind = ControlKind::String,
                 .name = rew_form::kMessage,
                 .x = 6,
                 .y = 254,
                 .w = 283,
                 .h = 10,
                 .use = "MES_REW",
                 .picture = "s80",
                 .color = Color::Red});                                   // 67
    c.push_back(sheetPrompt("Номер документа:", 6, 18));                  // 68
    c.push_back(sheetPrompt("Реквизиты получателя: БИК Банка:", 2, 92));  // 69
    c.push_back(ui::on(formButton(rew_form::kChooseFromList, "Выбрать из списка", 324, 41, 91, 12),
                       on<&UpdateRewWindow::choosePayer>()));                  // 70
    c.push_back(sheetPrompt("Банк плательщика: БИК:", 4, 67));                 // 71
    c.push_back(sheetPrompt("Корсчет:", 186, 67));                             // 72
    c.push_back(sheetPrompt("(+Enter)", 146, 67));                             // 73
    c.push_back(sheetPrompt("(от 1 до 6)", 101, 154));                         // 74
    c.push_back(sheetPrompt("Ставка НДС:", 138, 153));                         // 75
    c.push_back(sheetPrompt("(если 0 ,то без НДС)", 206, 155));                // 76
    c.push_back(sheetPrompt("(если -1 ,то записи о НДС нет)", 207, 165));      // 77
    c.push_back(sheetPrompt("(104)", 7, 166));                                 // 78
    c.push_back(sheetPrompt("(105)", 123, 167));                               // 79
    c.push_back(sheetPrompt("КБК:", 6, 175));                                  // 80
    c.push_back(sheetPrompt("ОКАТО:", 118, 175));                              // 81
    c.push_back(sheetPrompt("Показатель основания платежа(106):", 203, 174));  // 82
    c.push_back(spin(rew_form::P106_2, "REW:P106", "s2", "00|ТП|ЗД|ТР|РС|ОТ|РТ|ВУ|ПР|АП|АР", 335,
                     174, 25, 10, kTip106));  // 83
    c.push_back({.kind = ControlKind::Spin,
                 .name = rew_form::D_DOK,
                 .x = 181,
                 .y = 19,
                 .w = 55,
                 .h = 10,
                 .use = "REW:D_DOK",
                 .picture = "D6b",
                 .tooltip = {"Двойной клик левой", "кнопкой мыши-вызов", "календаря"},
                 .onAccepted = on<&UpdateRewWindow::orderDateLeft>(),
                 .onDoubleClick = on<&UpdateRewWindow::pickOrderDate>()});  // 84
    c.push_back(sheetPrompt("Статус(101):", 238, 18));                      // 85
    c.push_back(
        ui::on(formButton(rew_form::kRememberRecipient, "Запомнить  получателя", 85, 0, 94, 13),
               on<&UpdateRewWindow::rememberRecipient>()));  // 86
    c.push_back(ui::on(formButton(rew_form::kPrint, "Напечатать", 16, 0, 65, 13),
                       on<&UpdateRewWindow::print>()));  // 87
    c.push_back(ui::on(formButton(rew_form::kControlOff, "Снять контроль", 351, 0, 75, 13),
                       on<&UpdateRewWindow::controlOff>()));  // 88
    c.push_back(ui::on(formButton(rew_form::kCopy, "Скопировать", 285, 0, 61, 12),
                       on<&UpdateRewWindow::copyOrder>()));  // 89
    {
        ControlDecl ok = formButton(rew_form::kOk, "OK", 233, 268, 45, 11);  // 90
        ok.hidden = true;
        c.push_back(ok);
    }
    c.push_back(ui::on(formButton(rew_form::kClose, "Закрыть", 377, 268, 45, 10),
                       on<&UpdateRewWindow::closePressed>()));  // 91
    c.push_back(ui::on(formButton(rew_form::kConfirm, "Готово???", 141, 267, 71, 12),
                       on<&UpdateRewWindow::confirm>()));  // 92
    // Fields 22 and 20 beside the purpose, where the printed order has them beside it too.
    c.push_back(sheetPrompt("Код (22):", 342, 212));  // 93
    c.push_back(entry(rew_form::UIN, "REW:UIN", "s25", 342, 222, 86, 10,
                      {"УИН: 20 или 25 цифр", "0, если УИН нет"}));  // 94
    c.push_back(sheetPrompt("Наз.пл.(20):", 342, 236));              // 95
    c.push_back(entry(rew_form::NAZ_PL, "REW:NAZ_PL", "s1", 392, 235, 12, 10,
                      {"Код вида дохода", "(указание Банка России 5286-У)"}));  // 96
    {
        ControlDecl enp = ui::on(formButton(rew_form::kSingleTax, "ЕНП", 336, 91, 40, 12),
                                 on<&UpdateRewWindow::fillSingleTax>());  // 97
        enp.tooltip = {"Единый налоговый платеж:", "получатель и налоговые поля"};
        c.push_back(enp);
    }
    for (ControlDecl& d : c) {
        for (const Spoken& s : kSpoken)
            if (d.name == s.name) d.spoken = s.spoken;
    }
    return c;
}

std::span<const ui::ControlDecl> updateRewControls() {
    static const std::vector<ControlDecl> controls = UpdateRewLayout::build();
    return controls;
}

}  // namespace pordex
