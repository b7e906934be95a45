#include "platform/ui/window_procedure.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cctype>
#include <set>

#include "platform/files/error_manager.h"
#include "platform/ui/bound_controls.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/file_wait.h"
#include "platform/ui/reading_order.h"
#include "platform/ui/record_slots.h"
#include "platform/ui/window_parts.h"

namespace pordex::ui {

namespace {

std::vector<WindowProcedure*>& registry() {
    static std::vector<WindowProcedure*> windows;
    return windows;
}

QPointer<WindowProcedure>& currentWindow() {
    static QPointer<WindowProcedure> w;
    return w;
}

}  // namespace

// ---------------------------------------------------------------- life

WindowProcedure::WindowProcedure(ThreadContext& thread, WindowProcedure* caller,
                                 const WindowDecl& decl)
    : QDialog(caller ? static_cast<QWidget*>(caller) : programFrame()),
      thread_(&thread),
      caller_(caller),
      decl_(decl),
      font_(windowFont(decl.font, decl.fontSize)),
      units_(font_) {
    setObjectName(qs(decl.procedure));
    setFont(font_);
    setWindowTitle(qs(decl.title));
    if (!decl.icon.empty()) setWindowIcon(QIcon(qs(decl.icon)));
    // No "?" button; independent windows get a minimize box like the original's windows.
    Qt::WindowFlags f =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!caller) f |= Qt::WindowMinimizeButtonHint;
    if (decl.resizable) f |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(f);
    setSizeGripEnabled(false);
    registry().push_back(this);
}

WindowProcedure::~WindowProcedure() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // The controls reach into the thread's buffers: they go before the thread does.
    const auto children = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (QObject* c : children) delete c;
}

void WindowProcedure::adoptThread(std::unique_ptr<ThreadContext> thread) {
    ownThread_ = std::move(thread);
    thread_ = ownThread_.get();
}

void WindowProcedure::run(Done done) {
    done_ = std::move(done);
    // The request of the caller, handed through the thread's globals.
    request_ = thread_->GlobalRequest;
    thread_->GlobalRequest = Request::None;
    thread_->GlobalResponse = 0;
    response_ = 0;
    previousProcedure_ = files::globalErrors().procedureName();
    files::globalErrors().setProcedureName(decl_.procedure);

    init();
    if (closing_) return;  // init may end the window (a file that would not open)
    // The files the window registered are opened now, where a file another program holds can
    // be waited for without freezing the other windows; the window opens once they are open.
    auto openFiles = [this, settled = std::set<std::string, std::less<>>()]() mutable {
        return closing_ ? std::string() : records().openRegisteredWithoutWaiting(settled);
    };
    auto open = [this] {
        if (!closing_) showOpened();
    };
    const bool ready =
        FileWait::run(this, caller_, openFiles, open, [this] { closeWith(RequestCancelled); });
    if (ready) showOpened();
}

void WindowProcedure::showOpened() {
    build();
    opened();
    reset(true);
    restorePlacement();
    opened_ = true;
    currentWindow() = this;
    if (caller_) {
        open();  // window-modal on the caller, no event loop of its own
    } else {
        show();
    }
    if (windowState() & Qt::WindowMinimized) showMinimized();
}

void WindowProcedure::closeWith(BYTE response) {
    if (closing_) return;
    closing_ = true;
    // A window still running nested on this one ends first.
    if (nested_) nested_->closeWith(RequestCancelled);
    response_ = response;
    if (opened_) savePlacement();
    kill();
    finish();
}

void WindowProcedure::finish() {
    files::ErrorManager& errors = files::globalErrors();
    if (caller_ && !previousProcedure_.empty())
        errors.setProcedureName(previousProcedure_);
    else
        errors.setProcedureName();
    thread_->GlobalResponse = response_;
    if (currentWindow() == this) currentWindow() = caller_;
    const BYTE response = response_;
    hide();
    setResult(response);
    Done done = std::move(done_);
    done_ = nullptr;
    emit ended(response);
    if (done) done(response);
    deleteLater();
}

WindowProcedure* WindowProcedure::current() {
    WindowProcedure* w = currentWindow();
    if (!w) {
        // After the current one closed with no caller: the last one opened still open.
        for (WindowProcedure* x : registry())
            if (x->opened_ && !x->closing_) w = x;
    }
    // A window whose nested window runs is blocked: the nested one is where the user is.
    while (w && w->nested_ && w->nested_->opened_ && !w->nested_->closing_) w = w->nested_;
    return w;
}

std::vector<WindowProcedure*> WindowProcedure::liveWindows() {
    return registry();
}

void WindowProcedure::closeAll() {
    // Independent windows first close their nested ones themselves.
    std::vector<QPointer<WindowProcedure>> all;
    for (WindowProcedure* w : registry())
        if (!w->caller_) all.emplace_back(w);
    for (const QPointer<WindowProcedure>& w : all)
        if (w && !w->closing_) w->closeWith(RequestCancelled);
}

void WindowProcedure::runNested(WindowProcedure* window, Request request, Done done) {
    nested_ = window;
    thread_->GlobalRequest = request;
    QPointer<WindowProcedure> self(this);
    window->run([self, done = std::move(done)](BYTE response) {
        if (!self) return;
        self->nested_ = nullptr;
        // A caller that is itself ending does not go on.
        if (done && !self->closing_) done(response);
    });
}

// ---------------------------------------------------------------- variables

void WindowProcedure::bindVariable(std::string_view name, FieldRef ref) {
    variables_[std::string(name)] = ref;
}

FieldRef WindowProcedure::resolve(std::string_view use) const {
    if (use.empty()) return {};
    if (auto it = variables_.find(use); it != variables_.end()) return it->second;
    return recordField(thread_->records(), use);
}

// ---------------------------------------------------------------- controls

int WindowProcedure::controlNumber(std::string_view name) const {
    const auto it = numbers_.find(name);
    return it == numbers_.end() ? 0 : it->second;
}

const Control* WindowProcedure::controlAt(int number) const {
    if (number < 1 || number > static_cast<int>(controls_.size())) return nullptr;
    return &controls_[static_cast<std::size_t>(number - 1)];
}

std::string_view WindowProcedure::controlName(int number) const {
    const Control* c = controlAt(number);
    return c ? c->decl->name : std::string_view{};
}

QWidget* WindowProcedure::control(std::string_view name) const {
    return control(controlNumber(name));
}

QWidget* WindowProcedure::control(int number) const {
    const Control* c = controlAt(number);
    return c ? c->widget : nullptr;
}

QAction* WindowProcedure::menuItem(std::string_view name) const {
    return menuItem(controlNumber(name));
}

QAction* WindowProcedure::menuItem(int number) const {
    const Control* c = controlAt(number);
    return c ? c->action : nullptr;
}

void WindowProcedure::setResponseButton(std::string_view name, BYTE response) {
    if (const int n = controlNumber(name)) responseButtons_[n] = response;
}

void WindowProcedure::setOkControl(std::string_view name) {
    okControl_ = controlNumber(name);
}

void WindowProcedure::setCancelControl(std::string_view name) {
    cancelControl_ = controlNumber(name);
}

QWidget* WindowProcedure::clientArea() const {
    return client_;
}

// ---------------------------------------------------------------- steps

void WindowProcedure::display() {
    for (const Control& c : controls_) {
        if (!c.bound || c.bound->editing()) continue;
        c.bound->display();
    }
}

bool WindowProcedure::acceptAll() {
    acceptingAll_ = true;
    bool ok = true;
    for (const Control& c : controls_) {
        if (!c.bound || !c.widget || !c.widget->isEnabled()) continue;
        if (!c.bound->take()) {
            c.widget->setFocus();
            ok = false;
            break;
        }
    }
    acceptingAll_ = false;
    return ok;
}

void WindowProcedure::updateVariables() {
    for (const Control& c : controls_)
        if (c.bound) c.bound->take();
}

void WindowProcedure::reset(bool) {
    // Lists read their page again around the highlighted row (the buffer follows it), then
    // every control shows its variable.
    for (const Control& c : controls_)
        if (auto* l = qobject_cast<BrowseList*>(c.widget)) l->refresh();
    display();
}

void WindowProcedure::controlAccepted(int number) {
    if (closing_) return;
    const Control* c = controlAt(number);
    if (c && c->bound) {
        if (!c->bound->take()) {
            QApplication::beep();
            if (c->widget) c->widget->setFocus();
            return;
        }
        // Other controls on the same variable show the new value.
        display();
    } else if (c && !cancels(*c) && !takePending()) {
        return;
    }
    if (c && !c->decl->name.empty())
        if (const auto it = accepted_.find(c->decl->name); it != accepted_.end()) {
            it->second();
            return;
        }
    takeAccepted(number);
}

void WindowProcedure::fieldEvent(int number, FieldEvent event) {
    if (closing_) return;
    if (const Control* c = controlAt(number);
        c && event == FieldEvent::DoubleClick && !c->decl->name.empty())
        if (const auto it = doubleClicked_.find(c->decl->name); it != doubleClicked_.end()) {
            it->second();
            return;
        }
    takeFieldEvent(number, event);
}

void WindowProcedure::onAccepted(std::string_view name, std::function<void()> handler) {
    accepted_.insert_or_assign(std::string(name), std::move(handler));
}

void WindowProcedure::onDoubleClick(std::string_view name, std::function<void()> handler) {
    doubleClicked_.insert_or_assign(std::string(name), std::move(handler));
}

bool WindowProcedure::cancels(const Control& c) const {
    if (c.number == cancelControl_) return true;
    const std::string_view n = c.decl->name;
    auto same = [n](std::string_view other) {
        return n.size() == other.size() &&
               std::equal(n.begin(), n.end(), other.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    return same("?CANCEL") || same("?CLOSE");
}

bool WindowProcedure::takePending() {
    // A button pressed while an entry still holds unread typing (a click that never moved the
    // focus, or a press through the accessibility tree) acts on what the user sees, not on
    // what the entry held before.
    bool taken = false;
    for (const Control& e : controls_) {
        if (!e.bound || !e.widget || !e.widget->isEnabled() || !e.bound->pending()) continue;
        if (!e.bound->take()) {
            QApplication::beep();
            e.widget->setFocus();
            takeUnread(e.number);
            return false;
        }
        taken = true;
    }
    if (taken) display();
    return true;
}

void WindowProcedure::takeUnread(int) {}

QWidget* WindowProcedure::tabInReadingOrder() {
    std::vector<ControlDecl> decls;
    decls.reserve(controls_.size());
    for (const Control& c : controls_) decls.push_back(*c.decl);
    const std::vector<std::size_t> order = readingOrder(decls, [this](std::size_t i) {
        const QWidget* w = controls_[i].widget;
        return w && !controls_[i].action && (w->focusPolicy() & Qt::TabFocus) != 0;
    });
    QWidget* previous = nullptr;
    QWidget* first = nullptr;
    for (const std::size_t i : order) {
        QWidget* w = controls_[i].widget;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
        const ControlKind k = controls_[i].decl->kind;
        if (!first && !controls_[i].decl->hidden && w->isEnabled() &&
            (k == ControlKind::Entry || k == ControlKind::Spin || k == ControlKind::TextBox))
            first = w;
    }
    return first;
}

void WindowProcedure::post(std::string_view name) {
    if (const int n = controlNumber(name)) post(n);
}

void WindowProcedure::post(int control) {
    if (QAction* a = menuItem(control)) {
        a->trigger();
        return;
    }
    controlAccepted(control);
}

void WindowProcedure::takeAccepted(int control) {
    if (control == 0) return;
    for (const Control& c : controls_)
        if (auto* l = qobject_cast<BrowseList*>(c.widget); l && l->takeAccepted(control)) return;
    if (control == okControl_) {
        takeCompleted();
        return;
    }
    if (control == cancelControl_) {
        closeWith(RequestCancelled);
        return;
    }
    if (auto it = responseButtons_.find(control); it != responseButtons_.end())
        closeWith(it->second);
}

void WindowProcedure::takeFieldEvent(int, FieldEvent) {}

void WindowProcedure::takeCompleted() {
    if (!acceptAll()) return;
    closeWith(RequestCompleted);
}

bool WindowProcedure::takeKey(int, QKeyEvent*) {
    return false;
}

bool WindowProcedure::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QVariant n = watched->property("controlNumber");
        if (n.isValid() && takeKey(n.toInt(), static_cast<QKeyEvent*>(event))) return true;
        if (pressesButton(watched, static_cast<QKeyEvent*>(event))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WindowProcedure::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!closing_) closeWith(RequestCancelled);
}

void WindowProcedure::reject() {
    // Escape is the cancel button's key, as in any dialog; a window without one stays.
    const int cancel = cancelControl_ ? cancelControl_ : closeButton(controls_);
    if (cancel && !closing_) controlAccepted(cancel);
}

void WindowProcedure::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The error manager names the window the user works in.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && opened_ && !closing_) {
        files::globalErrors().setProcedureName(decl_.procedure);
        currentWindow() = this;
    }
}

}  // namespace pordex::ui
