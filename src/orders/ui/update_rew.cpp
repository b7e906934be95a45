#include "orders/ui/update_rew.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstring>

#include "calendar/ui/calendar_window.h"
#include "data/tax_rules.h"
#include "lists/ui/kbp_tab.h"
#include "lists/ui/knn_tab.h"
#include "lists/ui/pol_tab.h"
#include "orders/dictionary_references.h"
#include "orders/ui/update_rew_layout.h"
#include "orders/update_rew_controls.h"
#include "orders/update_rew_logic.h"
#include "platform/system/beep.h"
#include "platform/system/program_start.h"
#include "platform/system/qt_text.h"
#include "platform/ui/bound_controls.h"
#include "platform/ui/file_wait.h"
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
    setOkControl(rew_form::kOk);
    setCancelControl(rew_form::kClose);
    // Every data control but the message line has the field history: the form's default.

    // One tab only: the sheet is a frame behind the fields, with no tab to choose.
    if (auto* sheet = controlAs<QTabWidget>(rew_form::kSheet)) {
        sheet->setTabBarAutoHide(true);
        sheet->setFocusPolicy(Qt::NoFocus);
    }
    // An amount has no sign.
    if (auto* summa = controlAs<ui::PictureEntry>(rew_form::SUMMA)) summa->setRefusesMinus(true);
    // The choose buttons drop an earlier choice and the message as soon as they get the focus.
    for (std::string_view name : {rew_form::kChooseFromList, rew_form::kChooseStandard})
        if (QWidget* b = control(name)) b->installEventFilter(this);

    setWindowTitle(qs(logic_->title()));
    if (request() == Request::Delete) {
        showForDeleting();
        return;
    }
    // A beep alone is easily missed: the line says why the purpose takes no more.
    if (auto* purpose = controlAs<ui::TextBoxControl>(rew_form::NAME))
        connect(purpose, &ui::TextBoxControl::full, this, [this] {
            if (!logic_ || isClosing()) return;
            logic_->MES_REW = kPurposeFull;
            display();
        });
    if (QWidget* first = tabInReadingOrder()) first->setFocus();
}

void UpdateRewWindow::showForDeleting() {
    // The order is shown as it stands, to be confirmed or left: nothing in it can be typed over
    // and no button but OK and "Закрыть" acts.
    for (const ui::Control& c : controls()) {
        if (auto* e = qobject_cast<QLineEdit*>(c.widget)) e->setReadOnly(true);
        if (auto* s = qobject_cast<QAbstractSpinBox*>(c.widget)) s->setReadOnly(true);
        if (auto* t = qobject_cast<QPlainTextEdit*>(c.widget)) t->setReadOnly(true);
        if (c.decl->kind == ui::ControlKind::Button && c.widget && c.decl->name != rew_form::kOk &&
            c.decl->name != rew_form::kClose)
            c.widget->hide();
    }
    tabInReadingOrder();
    if (QWidget* cancel = control(rew_form::kClose)) cancel->setFocus();
}

void UpdateRewWindow::reset(bool force) {
    // Nothing while the controls are being taken all at once (OK).
    if (acceptingAll() || !logic_) return;
    logic_->reset();
    if (firstReset_) {
        firstReset_ = false;
        logic_->opened();
        shownAtOpening_ = dct().REW;
    }
    showState();
    UpdateForm::reset(force);
}

bool UpdateRewWindow::unsaved() const {
    for (const ui::Control& c : controls())
        if (c.bound && c.bound->pending()) return true;
    return std::memcmp(&shownAtOpening_, &dct().REW, sizeof shownAtOpening_) != 0;
}

void UpdateRewWindow::reject() {
    if (isClosing() || asking_ || nestedWindow()) return;
    if (request() == Request::Delete || !unsaved()) {
        UpdateForm::reject();
        return;
    }
    // Esc is pressed by mistake more often than "Закрыть": typed work is not dropped unasked.
    asking_ = true;
    auto* box = new QMessageBox(QMessageBox::Question, windowTitle(), qs(kCloseUnsaved),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box->button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    QPointer<UpdateRewWindow> self(this);
    connect(box, &QMessageBox::finished, this, [self](int answer) {
        if (!self) return;
        self->asking_ = false;
        if (answer == QMessageBox::Yes && !self->isClosing()) self->post(self->cancelControl());
    });
    box->open();
}

void UpdateRewWindow::showState() {
    if (QWidget* ok = control(rew_form::kOk)) ok->setVisible(logic_->okVisible);
    followOrderDate();
    display();
}

void UpdateRewWindow::followOrderDate() {
    // The lists and the fields on offer are those of the rules in force on the order's date.
    const LONG date = dct().REW.D_DOK;
    if (auto* kinds = controlAs<ui::ValueSpin>(rew_form::STRI_2)) {
        kinds->setValues(ruleText(TaxRule::PaymentKinds, date));
        kinds->display();
    }
    const bool field110 = ruleValue(TaxRule::Field110, date) != 0;
    for (std::string_view name : {rew_form::P110, rew_form::P110_2})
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
    // After a pass Enter saves: the focus waits on OK.
    if (result.passed && result.showOk && logic_->okVisible)
        if (QWidget* ok = control(rew_form::kOk)) ok->setFocus(Qt::OtherFocusReason);
    // The bell is not heard on most desktops: the message line shows the signal too.
    if (!result.passed) ui::flashControl(control(rew_form::kMessage));
    if (!result.passed && !result.focus.empty())
        if (QWidget* w = control(result.focus)) w->setFocus(Qt::OtherFocusReason);
}

bool UpdateRewWindow::completeBank(std::string_view name) {
    BankSide side;
    if (name == rew_form::MFO_A) {
        side = BankSide::Payer;
    } else if (name == rew_form::MFO_B) {
        side = BankSide::Recipient;
    } else {
        return false;
    }
    // The BIK as typed is the one to look up.
    if (const ui::Control* c = controlAt(controlNumber(name)); c && c->bound && !c->bound->take()) {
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
        completeBank(controlName(control)))
        return true;
    return UpdateForm::takeKey(control, event);
}

void UpdateRewWindow::takeUnread(int number) {
    if (!logic_) return;
    // The user pressed a button and nothing happened: the line says which entry stopped it.
    QWidget* w = control(number);
    const QString name = w ? w->accessibleName() : QString();
    logic_->MES_REW = std::string(kUnreadEntry) + name.toStdString();
    display();
    ui::flashControl(control(rew_form::kMessage));
}

// The buttons' handlers, named where the controls are declared (update_rew_layout.cpp).

void UpdateRewWindow::rememberPayer() {
    logic_->rememberPayer();
    showState();
}

void UpdateRewWindow::rememberRecipient() {
    logic_->rememberRecipient();
    showState();
}

void UpdateRewWindow::controlOff() {
    logic_->controlOff();
    showState();
}

void UpdateRewWindow::controlOn() {
    logic_->controlOn();
    showState();
}

void UpdateRewWindow::copyOrder() {
    logic_->copyOrder();
    shownAtOpening_ = dct().REW;  // the copy is stored: nothing of it is unsaved yet
    showState();
}

void UpdateRewWindow::fillSingleTax() {
    updateVariables();  // the date typed decides the rules
    logic_->fillSingleTaxPayment(*refs_);
    showState();
}

void UpdateRewWindow::confirm() {
    runChecks([this] { return logic_->confirm(*refs_); },
              [this](const CheckResult& r) { showCheck(r); });
}

void UpdateRewWindow::payerBikLeft() {
    completeBank(rew_form::MFO_A);  // a BIK changed and left
}

void UpdateRewWindow::recipientBikLeft() {
    completeBank(rew_form::MFO_B);
}

void UpdateRewWindow::closePressed() {
    logic_->cancel();
    UpdateForm::takeAccepted(controlNumber(rew_form::kClose));
}

void UpdateRewWindow::orderDateLeft() {
    UpdateForm::takeAccepted(controlNumber(rew_form::D_DOK));
    followOrderDate();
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
    print::takePrintSnapshot(dct().REW, globals());
    QPointer<UpdateRewWindow> self(this);
    print::PR_PLAT(thread(), this, [self](BYTE) {
        if (self && !self->isClosing()) self->reset(true);
    });
}

void UpdateRewWindow::chooseFromList(List list) {
    // What is typed but not yet taken stays: the reset after the list shows the buffer again.
    updateVariables();
    if (list == List::VoCodes) {
        logic_->beforeChoosingVoCode();
    } else {
        logic_->beforeChoosing();
    }
    QPointer<UpdateRewWindow> self(this);
    const ui::Done taken = [self](BYTE) {
        if (self && !self->isClosing()) self->reset(true);
    };
    switch (list) {
        case List::Payers:
            lists::KBP_TAB(*this, taken);
            break;
        case List::Recipients:
            lists::POL_TAB(*this, taken);
            break;
        case List::VoCodes:
            lists::KNN_TAB(*this, taken);
            break;
    }
}

void UpdateRewWindow::choosePayer() {
    chooseFromList(List::Payers);
}

void UpdateRewWindow::chooseRecipient() {
    chooseFromList(List::Recipients);
}

void UpdateRewWindow::chooseVoCode() {
    chooseFromList(List::VoCodes);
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
    // Not while a list is still handing back: its choice is taken over first.
    if (event->type() == QEvent::FocusIn && logic_ && !isClosing() && !nestedWindow() &&
        (watched == control(rew_form::kChooseFromList) ||
         watched == control(rew_form::kChooseStandard))) {
        logic_->beforeChoosing();
        display();
    }
    return UpdateForm::eventFilter(watched, event);
}

void UpdateRewWindow::pickOrderDate() {
    pickDate(rew_form::D_DOK);
}

void UpdateRewWindow::pickPaymentDate() {
    pickDate(rew_form::D_PLA);
}

void UpdateRewWindow::pickDate(std::string_view name) {
    const ui::Control* c = controlAt(controlNumber(name));
    ui::BoundControl* bound = c ? c->bound : nullptr;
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
