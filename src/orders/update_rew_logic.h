#pragma once

#include <string_view>

#include "data/dictionary.h"
#include "data/globals.h"
#include "data/window_thread.h"
#include "orders/bank_completion.h"
#include "orders/check_order.h"
#include "platform/runtime/str.h"
#include "platform/runtime/types.h"

namespace pordex {

// What the payment-order form decides, on its thread's record buffers and hand-over values and
// the process-wide globals; the window only shows it. The form edits the thread's REW buffer in
// place and adds payers, recipients and copies of orders to KBP, POL and REW itself.
class UpdateRewLogic {
  public:
    // `request`: the one the form runs with (insert, change or delete).
    UpdateRewLogic(WindowThread& thread, Request request, Globals& g = globals());

    Request request() const { return request_; }
    // The window's title: "Добавить???", "Изменить???" or "Удалить???".
    std::string_view title() const;

    // Opening: registers the seven files the form works with. The order is the thread's REW
    // buffer: a new one primed by the framework, or the one the caller left current.
    void open();
    // After the opening reset: no control switch, no selection, no message.
    void opened();
    // Closing: releases the seven files.
    void close();

    // The form's reset: takes over a payer (PLAT) or recipient (K_POL) chosen in a list, shows OK
    // for a deletion, numbers a new order, and fills the defaults of the tax fields.
    void reset();

    // "Готово???": the checks in confirm mode. After a pass (or with control switched off) OK is
    // shown, the reset runs and the message line asks to press OK; after a failure the message
    // line holds the check's message and the result names the signal and the focus.
    CheckResult confirm(OrderReferences& refs);

    // OK: the checks in save mode unless deleting or control is off. After a pass the caller
    // completes and saves; after a failure the form stays open with the check's message.
    CheckResult okPressed(OrderReferences& refs);
    // Before the framework saves the order: the journal's key (99999 minus the document date)
    // and the marks.
    void complete();
    // "Закрыть".
    void cancel();

    // Enter in a BIK entry: that side's bank name and correspondent account from the directory
    // at once, the name following the BIK. An unknown BIK leaves them as they are; the result
    // then carries the message, the signal and the focus, as a failed check does.
    CheckResult completeBank(BankSide side, OrderReferences& refs);

    // "Запомнить плательщика" / "Запомнить  получателя": add the order's payer or recipient to
    // its list unless an entry with the same account is there. Neither adds anything in delete
    // mode; the payer's then leaves the message line empty, the recipient's still says "done".
    void rememberPayer();
    void rememberRecipient();
    // Before a list is opened to choose the payer, the recipient or a VO code: what an earlier
    // choice left is dropped, so that closing the list without choosing takes nothing over.
    void beforeChoosing();
    void beforeChoosingVoCode();

    // "ЕНП": fills the order to the single tax account from the standard recipient with that
    // account and the single tax payment's fields of the rules in force on the order's date.
    // False, with a message, when there is none.
    bool fillSingleTaxPayment(OrderReferences& refs);

    // "Снять контроль" / "Восстановить контроль".
    void controlOff();
    void controlOn();
    // "Скопировать": stores a copy of the order under a new number and goes on with the copy,
    // which becomes the current record (a change written back on OK lands on the copy).
    void copyOrder();

    // What a run of the checks may change before it reads a reference file. A run that meets a
    // file another program holds is undone with it and run again once the file is free, as if
    // for the first time (the VO code not yet taken, the bank names not yet followed).
    struct Attempt {
        RewRecord rew;
        LONG namedFor[2];
        LONG KNN1;
        BYTE ER;
        Str<80> message;
        bool okVisible;
    };
    Attempt beginAttempt() const;
    void undoAttempt(const Attempt& a);

    Dictionary& dct() { return dct_; }
    RewRecord& rew() { return dct_.REW; }

    // The form's message line, wide enough to name a closed account's replacement.
    Str<80> MES_REW;
    // The OK button's visibility.
    bool okVisible = false;

  private:
    // Before the checks: a side whose BIK is no longer the one its bank name was filled for
    // takes the directory's name, so that an order never names the bank of a BIK it left.
    void followChangedBiks(OrderReferences& refs);
    LONG& namedFor(BankSide side) { return namedFor_[side == BankSide::Payer ? 0 : 1]; }

    Dictionary& dct_;
    HandOver& handOver_;
    Globals& g_;
    Request request_;
    bool open_ = false;
    bool firstReset_ = true;
    // The BIK each side's bank name belongs to (payer, recipient).
    LONG namedFor_[2] = {0, 0};
};

namespace rew_messages {
inline constexpr std::string_view done = "Задание выполнено";
inline constexpr std::string_view controlOff = "Контроль снят !!!";
inline constexpr std::string_view controlOn = "Контроль восстановлен !!!";
inline constexpr std::string_view copied = "П/п скопировано";
inline constexpr std::string_view noSingleTaxPayment = "ЕНП уплачивается с 01.01.2023";
inline constexpr std::string_view noSingleTaxRecipient = "Нет получателя ЕНП в списке получателей";
}  // namespace rew_messages

}  // namespace pordex
