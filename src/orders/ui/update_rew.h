#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "data/window_thread.h"
#include "platform/ui/update_form.h"

namespace pordex {

// Declared only, so the windows that open this form need not compile the checks behind it.
class DictionaryReferences;
class UpdateRewLogic;
struct CheckResult;
struct UpdateRewLayout;

// The payment-order form: one REW record entered, changed or deleted, with the buttons of the
// daily work. The form's decisions are UpdateRewLogic's; this window shows them: the message
// line, the OK button, the signals and the focus after a check.
class UpdateRewWindow : public ProgramWindow<ui::UpdateForm> {
    Q_OBJECT
  public:
    static ui::WindowDecl decl();

    UpdateRewWindow(WindowThread& thread, ui::WindowProcedure* caller);
    ~UpdateRewWindow() override;

    // Valid from the window's opening on.
    UpdateRewLogic& logic() { return *logic_; }

  protected:
    void init() override;
    void opened() override;
    void reset(bool force = false) override;
    bool completion() override;
    std::string tryCompletion(bool& passed) override;
    void kill() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool takeKey(int control, QKeyEvent* event) override;
    void reject() override;
    void takeUnread(int control) override;

  private:
    friend struct UpdateRewLayout;  // names the handlers where it declares the controls

    // The controls' handlers.
    void rememberPayer();
    void rememberRecipient();
    void controlOff();
    void controlOn();
    void copyOrder();
    void fillSingleTax();
    void confirm();  // "Готово???": the checks, without saving
    void payerBikLeft();
    void recipientBikLeft();
    void closePressed();
    void orderDateLeft();
    void pickOrderDate();
    void pickPaymentDate();
    void choosePayer();
    void chooseRecipient();
    void chooseVoCode();

    // What a run of the checks asks the window to show: the signal, the focus, the OK button.
    void showCheck(const CheckResult& result);
    void showState();
    // A deletion: the order read-only with the question, OK and "Закрыть" only.
    void showForDeleting();
    void followOrderDate();
    void print();
    // "Выбрать из списка", "Выбрать стандартного" and the VO-code button: the list nested on
    // this form's thread, then the reset that takes the choice over.
    enum class List { Payers, Recipients, VoCodes };
    void chooseFromList(List list);
    void startCalculator();
    // The date of a date control picked in the calendar.
    void pickDate(std::string_view control);
    // The bank of the BIK typed in the payer's or the recipient's BIK, completed at once. False
    // when the control is neither.
    bool completeBank(std::string_view control);
    // Runs `checks` once with the reference files polled: a file another program holds undoes
    // the run and gives its name, to be waited for; "" when the run is done (`result` then holds
    // it).
    std::string tryChecks(const std::function<CheckResult()>& checks, CheckResult& result);
    // The same, waited for under the note until done, then shown by `show`.
    void runChecks(std::function<CheckResult()> checks,
                   std::function<void(const CheckResult&)> show);

    // Whether the order differs from what the form showed when it opened, or an entry holds
    // typing not yet taken.
    bool unsaved() const;

    std::unique_ptr<UpdateRewLogic> logic_;
    std::unique_ptr<DictionaryReferences> refs_;
    bool firstReset_ = true;
    RewRecord shownAtOpening_{};
    bool asking_ = false;
};

// Runs the payment-order form nested on `caller`'s thread with the request the caller left in
// the thread's GlobalRequest (insert, change or delete; for a change or deletion the order is the
// thread's current REW record, and the journal sets PRI_DEL for a deletion). Returns at once;
// `done` gets the response when the form has closed. The window is returned for tests.
UpdateRewWindow* UpdateRew(WindowThread& thread, ui::WindowProcedure* caller, ui::Done done = {});

// The message line's text when no calculator program can be started.
inline constexpr std::string_view kNoCalculator = "Калькулятор не найден !!!";
// The message line's start when a button was refused for an entry that does not read.
inline constexpr std::string_view kUnreadEntry = "Неверное значение: ";
// The message line when the purpose is full.
inline constexpr std::string_view kPurposeFull = "Назначение платежа: не более 210 знаков";
// The question Esc asks when the order holds changes not saved.
inline constexpr std::string_view kCloseUnsaved =
    "Изменения не записаны в базу. Закрыть без записи?";

}  // namespace pordex
