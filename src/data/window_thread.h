#pragma once

#include <memory>
#include <utility>

#include "data/dictionary.h"
#include "data/hand_over.h"
#include "platform/files/error_manager.h"
#include "platform/ui/thread_context.h"

namespace pordex {

using ui::Request;

// The context of one independent window (sign-on, main menu, each journal): what the system
// keeps per thread. It is handed to every window that runs nested on it. Members are declared in
// the order of the thread-start steps and torn down in reverse: the dictionary (DctKill) first,
// then the framework's part with the error status.
class WindowThread : public ui::ThreadContext {
  public:
    // The main thread's data store is built by the program entry (its dictionary's DctInit),
    // not by the constructor; every other thread's store is built here.
    enum class Kind { Main, Window };

    explicit WindowThread(Kind kind = Kind::Window,
                          files::ErrorManager& errors = files::globalErrors());

    bool isMain() const { return kind_ == Kind::Main; }

    Dictionary dct;
    // The lists' choices for the payment-order form of this thread.
    HandOver handOver;
    // The payment-order form's flags on this thread.
    FormFlags form;

    files::RecordStore& records() override { return dct; }

  private:
    Kind kind_;
};

// The thread of a window of this program: the program runs every window on a WindowThread.
template <class Window>
WindowThread& threadOf(const Window& window) {
    return static_cast<WindowThread&>(window.thread());
}

// A window of this program built on one of the framework's window classes: its thread and data
// store typed as the program's own (`thread().handOver`, `dct().KBP`).
template <class Base>
class ProgramWindow : public Base {
  public:
    using Base::Base;

    WindowThread& thread() const { return threadOf<Base>(*this); }
    Dictionary& dct() const { return thread().dct; }
};

// Starts an independent window on a thread of its own: the thread's data store is built here
// and torn down when the window has gone. Returns at once with the window.
template <class W, class... Args>
W* startOnNewThread(Args&&... args) {
    auto thread = std::make_unique<WindowThread>();
    W* w = new W(*thread, nullptr, std::forward<Args>(args)...);
    w->adoptThread(std::move(thread));
    w->run();
    return w;
}

}  // namespace pordex
