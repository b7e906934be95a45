#include "orders/ui/update_rew.h"

#include "platform/ui/file_wait.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include "calendar/ui/calendar_window.h"
#include "data/tax_rules.h"
#include "lists/ui/kbp_tab.h"
#include "lists/ui/knn_tab.h"
#include "lists/ui/pol_tab.h"
#include "orders/dictionary_references.h"
#include "orders/ui/update_rew_layout.h"
#include "orders/update_rew_logic.h"
#include "platform/system/beep.h"
#include "platform/ui/file_wait.h"
#include "platform/system/program_start.h"
#include "platform/system/qt_text.h"
#include "platform/ui/bound_controls.h"
#include "platform/ui/visible_signal.h"
#include "print/print_snapshot.h"
#include "print/ui/pr_plat.h"

namespace pordex {
ui::WindowDecl UpdateRewWindow::decl() {
    return {.procedure = "UpdateRew",
            .title = "Ввод/корректировка платежных поручений",
            .w = kUpdateRewWidth,
            .h = kUpdateRewHeight,
            .font = "MS Sans Serif",
            .fontSize = 8,
            .resizable = true,
            .icon = ":/icons/tiv5.png",
            .controls = updateRewControls()};
}

UpdateRewWindow::UpdateRewWindow(WindowThread& thread, ui::WindowProcedure* caller)
    : ProgramWindow(thread, caller, decl(), "REW") {}

UpdateRewWindow::~UpdateRewWindow() = default;

void UpdateRewWindow::init() {
    UpdateForm::init();
    logic_ = std::make_unique<UpdateRewLogic>(thread(), request());
    logic_->open();
    refs_ = std::make_unique<DictionaryReferences>(dct());
    bindVariable("MES_REW", ui::FieldRef::of(logic_->MES_REW));
}

void UpdateRewWindow::opened() {
    UpdateForm::opened();  // primes a new order, marked "N"
    setOkControl("?OK");
    setCancelControl("?CANCEL");
    // Every data control but the message line has the field history: the form's default.

    // One tab only: the sheet is a frame behind the fields, with no tab to choose.
    if (auto* sheet = controlAs<QTabWidget>("?CURRENTTAB")) {
        sheet->setTabBarAutoHide(true);
        sheet->setFocusPolicy(Qt::NoFocus);
    }
    // An amount has no sign.
    if (auto* summa = controlAs<ui::PictureEntry>("?REW:SUMMA")) summa->setRefusesMinus(true);
    // The recipient's remember button acts on every event, receiving the focus included.
    if (QWidget* b = control("?BUTTON3")) b->installEventFilter(this);
    // The choose buttons drop an earlier choice and the message as soon as they get the focus.
    for (const char* name : {"?BUTTON5", "?BUTTON6"})
        if (QWidget* b = control(name)) b->installEventFilter(this);

    setWindowTitle(qs(logic_->title()));
    if (QWidget* first = control("?BUTTON10")) first->setFocus();
}

void UpdateRewWindow::reset(bool force) {
    // Nothing while the controls are being taken all at once (OK).
    if (acceptingAll() || !logic_) return;
    logic_->reset();
    if (firstReset_) {
        firstReset_ = false;
        logic_->opened();
    }
    showState();
    UpdateForm::reset(force);
}

void UpdateRewWindow::showState() {
    if (QWidget* ok = control("?OK")) ok->setVisible(logic_->okVisible);
    followOrderDate();
    display();
}

void UpdateRewWindow::followOrderDate() {
    // The lists and the fields on offer are those of the rules in force on the order's date.
    const LONG date = dct().REW.D_DOK;
    if (auto* kinds = controlAs<ui::ValueSpin>("?REW:STRI:2")) {
        kinds->setValues(ruleText(TaxRule::PaymentKinds, date));
        kinds->display();
    }
    const bool field110 = ruleValue(TaxRule::Field110, date) != 0;
    for (const char* name : {"?REW:P110", "?REW:P110:2"})
        if (QWidget* w = control(name)) w->setEnabled(field110);
    const std::string range =
        "(от 1 до " + std::to_string(ruleValue(TaxRule::HighestPriority, date)) + ")";
    for (const ui::Control& c : controls())
        if (c.decl->kind == ui::ControlKind::Prompt && c.decl->text.starts_with("(от 1 до "))
            if (auto* label = qobject_cast<QLabel*>(c.widget)) label->setText(qs(range));
}

void UpdateRewWindow::showCheck(const CheckResult& result) {
    for (const Beep& b : result.signal) sys::beep(b.tone, b.duration);
    showState();
    // The bell is not heard on most desktops: the message line shows the signal too.
    if (!result.passed) ui::flashControl(control("?MES_REW"));
    if (!result.passed && !result.focus.empty())
        if (QWidget* w = control(result.focus)) w->setFocus(Qt::OtherFocusReason);
}

bool UpdateRewWindow::completeBank(int number) {
    const std::string_view name = number >= 1 && number <= static_cast<int>(controls().size())
                                      ? controls()[static_cast<std::size_t>(number - 1)].decl->name
                                      : std::string_view{};
    BankSide side;
    if (name == "?REW:MFO_A") {
        side = BankSide::Payer;
    } else if (name == "?REW:MFO_B") {
        side = BankSide::Recipient;
    } else {
        return false;
    }
    // The BIK as typed is the one to look up.
    if (ui::BoundControl* bik = controls()[static_cast<std::size_t>(number - 1)].bound;
        bik && !bik->take()) {
        QApplication::beep();
        return true;
    }
    runChecks([this, side] { return logic_->completeBank(side, *refs_); },
              [this](const CheckResult& r) {
                  CheckResult shown = r;
                  shown.focus.clear();  // the focus stays where the user is
                  showCheck(shown);
              });
    return true;
}

bool UpdateRewWindow::takeKey(int control, QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        completeBank(control))
        return true;
    return UpdateForm::takeKey(control, event);
}

void UpdateRewWindow::takeAccepted(int number) {
    const std::string_view name = number >= 1 && number <= static_cast<int>(controls().size())
                                      ? controls()[static_cast<std::size_t>(number - 1)].decl->name
                                      : std::string_view{};
    if (name == "?BUTTON10") {
        logic_->rememberPayer();
        showState();
    } else if (name == "?BUTTON3") {
        logic_->rememberRecipient();
        showState();
    } else if (name == "?BUTTON8") {
        logic_->controlOff();
        showState();
    } else if (name == "?BUTTON14") {
        logic_->controlOn();
        showState();
    } else if (name == "?BUTTON9") {
        logic_->copyOrder();
        showState();
    } else if (name == "?BUTTON15") {
        updateVariables();  // the date typed decides the rules
        logic_->fillSingleTaxPayment(*refs_);
        showState();
    } else if (name == "?BUTTON5" || name == "?BUTTON6" || name == "?BUTTON12") {
        chooseFromList(name);
    } else if (name == "?BUTTON4") {
        print();
    } else if (name == "?BUTTON13") {
        startCalculator();
    } else if (name == "?BUTTON7") {
        runChecks([this] { return logic_->confirm(*refs_); },
                  [this](const CheckResult& r) { showCheck(r); });
    } else if (name == "?REW:MFO_A" || name == "?REW:MFO_B") {
        completeBank(number);  // a BIK changed and left
    } else if (name == "?CANCEL") {
        logic_->cancel();
        UpdateForm::takeAccepted(number);
    } else {
        UpdateForm::takeAccepted(number);
        if (name == "?REW:D_DOK") followOrderDate();
    }
}

std::string UpdateRewWindow::tryChecks(const std::function<CheckResult()>& checks,
                                       CheckResult& result) {
    const UpdateRewLogic::Attempt before = logic_->beginAttempt();
    files::FileManagerBase& journal = dct().Access.REW;
    journal.clearWaiting();
    refs_->setLockWait(files::LockWait::Poll);
    journal.setLockWait(files::LockWait::Poll);
    result = checks();
    refs_->setLockWait(files::LockWait::Block);
    journal.setLockWait(files::LockWait::Block);
    std::string file;
    if (const OrderReferences::ReadFault* fault = refs_->readFault(); fault && fault->waiting)
        file = fault->file;
    else if (journal.waiting())
        file = journal.desc().path;
    if (file.empty()) return {};
    logic_->undoAttempt(before);
    refs_->clearReadFault();
    return file;
}

void UpdateRewWindow::runChecks(std::function<CheckResult()> checks,
                                std::function<void(const CheckResult&)> show) {
    auto result = std::make_shared<CheckResult>();
    auto attempt = [this, checks, result] {
        return isClosing() ? std::string() : tryChecks(checks, *result);
    };
    auto done = [this, show, result] {
        if (!isClosing()) show(*result);
    };
    if (ui::FileWait::run(this, this, attempt, done, {})) done();
}

std::string UpdateRewWindow::tryCompletion(bool& passed) {
    CheckResult result;
    passed = false;
    // The journal's count for the new order's mark is read with the checks, polled alike.
    const std::string file = tryChecks(
        [this] {
            CheckResult r = logic_->okPressed(*refs_);
            if (r.passed) logic_->complete();
            return r;
        },
        result);
    if (!file.empty()) return file;
    if (!result.passed) {
        showCheck(result);
        return {};
    }
    passed = true;
    return {};
}

bool UpdateRewWindow::completion() {
    const CheckResult result = logic_->okPressed(*refs_);
    if (!result.passed) {
        showCheck(result);
        return false;
    }
    logic_->complete();
    return true;
}

void UpdateRewWindow::print() {
    // What is typed but not yet taken (the focus still in the entry) goes on paper too.
    updateVariables();
    print::takePrintSnapshot(dct().REW);
    QPointer<UpdateRewWindow> self(this);
    print::PR_PLAT(thread(), this, [self](BYTE) {
        if (self && !self->isClosing()) self->reset(true);
    });
}

void UpdateRewWindow::chooseFromList(std::string_view button) {
    // What is typed but not yet taken stays: the reset after the list shows the buffer again.
    updateVariables();
    if (button == "?BUTTON12") {
        logic_->beforeChoosingVoCode();
    } else {
        logic_->beforeChoosing();
    }
    QPointer<UpdateRewWindow> self(this);
    const ui::Done taken = [self](BYTE) {
        if (self && !self->isClosing()) self->reset(true);
    };
    if (button == "?BUTTON5") {
        lists::KBP_TAB(*this, taken);
    } else if (button == "?BUTTON6") {
        lists::POL_TAB(*this, taken);
    } else {
        lists::KNN_TAB(*this, taken);
    }
}

void UpdateRewWindow::startCalculator() {
    // Taken first: the reset below shows the buffer again.
    updateVariables();
    const bool started = sys::startProgram("calc.exe ");
    reset(true);
    if (!started) {
        logic_->MES_REW = kNoCalculator;
        display();
    }
}

bool UpdateRewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == control("?BUTTON3") && logic_ &&
        !isClosing()) {
        logic_->rememberRecipient();
        showState();
    }
    // Not while a list is still handing back: its choice is taken over first.
    if (event->type() == QEvent::FocusIn && logic_ && !isClosing() && !nestedWindow() &&
        (watched == control("?BUTTON5") || watched == control("?BUTTON6"))) {
        logic_->beforeChoosing();
        display();
    }
    return UpdateForm::eventFilter(watched, event);
}

void UpdateRewWindow::takeFieldEvent(int number, ui::FieldEvent event) {
    const ui::Control* c = number >= 1 && number <= static_cast<int>(controls().size())
                               ? &controls()[static_cast<std::size_t>(number - 1)]
                               : nullptr;
    if (c && event == ui::FieldEvent::DoubleClick &&
        (c->decl->name == "?REW:D_DOK" || c->decl->name == "?REW:D_PLA")) {
        pickDate(number);
        return;
    }
    UpdateForm::takeFieldEvent(number, event);
}

void UpdateRewWindow::pickDate(int number) {
    ui::BoundControl* bound = controls()[static_cast<std::size_t>(number - 1)].bound;
    if (!bound || nestedWindow()) return;
    // A date typed but not yet taken is the one the calendar opens on; one that does not read
    // leaves the field's own.
    bound->take();
    QPointer<UpdateRewWindow> self(this);
    Calendar(thread(), this, kPickDateTitle, static_cast<LONG>(bound->field().integer()),
             [self, bound](const CalendarChoice& choice) {
                 if (!self || self->isClosing()) return;
                 if (choice.chosen) bound->field().setNumber(choice.date);
                 bound->display();
                 self->followOrderDate();
             });
}

void UpdateRewWindow::kill() {
    refs_.reset();
    if (logic_) logic_->close();
    UpdateForm::kill();
}

UpdateRewWindow* UpdateRew(WindowThread& thread, ui::WindowProcedure* caller, ui::Done done) {
    auto* window = new UpdateRewWindow(thread, caller);
    if (caller) {
        caller->runNested(window, thread.GlobalRequest, std::move(done));
    } else {
        window->run(std::move(done));
    }
    return window;
}

}  // namespace pordex
