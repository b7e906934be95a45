#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "data/window_thread.h"
#include "platform/ui/window_procedure.h"

namespace pordex::app {

using pordex::startOnNewThread;

// The windows the main menu leads to, registered by their subsystems:
//   programWindows().journal = [] { app::startOnNewThread<RewTab>(); };
// A menu item whose window is not registered stays disabled.
struct ProgramWindows {
    // Started on a new thread.
    std::function<void()> journal;
    // Run nested on the main menu's thread, window-modal on it.
    std::function<ui::WindowProcedure*(ui::WindowProcedure& caller)> payers;
    std::function<ui::WindowProcedure*(ui::WindowProcedure& caller)> recipients;
    std::function<ui::WindowProcedure*(ui::WindowProcedure& caller)> bankExport;
};

ProgramWindows& programWindows();

}  // namespace pordex::app
