#include "app/ui/program.h"

#include <QApplication>

#include "app/program_entry.h"
#include "app/ui/main_frame.h"
#include "app/ui/window_starts.h"
#include "calendar/ui/calendar_window.h"
#include "exchange/ui/bank_export_window.h"
#include "lists/ui/kbp_tab.h"
#include "lists/ui/pol_tab.h"
#include "orders/ui/rew_tab.h"
#include "platform/files/store_location.h"
#include "platform/report/window_support.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/platform_setup.h"
#include "platform/ui/window_procedure.h"

namespace pordex::app {

void registerProgramWindows() {
    // The main menu's "Подготовка платежных поручений": a journal on a thread of its own.
    programWindows().journal = [] { REW_TAB(); };
    // "Реквизиты плательщиков" and "Реквизиты получателей": nested on the menu's thread.
    programWindows().payers = [](ui::WindowProcedure& caller) -> ui::WindowProcedure* {
        return new lists::KbpTab(threadOf(caller), &caller);
    };
    programWindows().recipients = [](ui::WindowProcedure& caller) -> ui::WindowProcedure* {
        return new lists::PolTab(threadOf(caller), &caller);
    };
    programWindows().bankExport = [](ui::WindowProcedure& caller) {
        return new exchange::BankExport(threadOf(caller), &caller);
    };
    // The export's dates are picked in the same calendar as the order's.
    exchange::BankExport::setDatePicker(
        [](ui::WindowProcedure& caller, LONG& date, std::function<void()> done) {
            Calendar(caller.thread(), &caller, kPickDateTitle, date,
                     [&date, done = std::move(done)](const CalendarChoice& choice) {
                         if (choice.chosen) date = choice.date;
                         done();
                     });
        });
}

int runProgram(const std::filesystem::path& settingsFile) {
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installPlatform();
    report::installQtRussian();
    registerProgramWindows();

    ProgramEntry entry;
    entry.begin(settingsFile);
    // With the data on a server the program never starts half-connected: the store is opened
    // before any window, and a server that cannot be reached ends the program with the store's
    // message once the user has read it.
    if (files::defaultStore().onServer()) {
        ui::installMessageBoxes(files::globalErrors(), [] { QCoreApplication::exit(1); });
        if (!entry.openStore()) {
            const int status = ui::fatalPending() ? QApplication::exec() : 1;
            entry.end();
            return status ? status : 1;
        }
    }
    int status = 0;
    {
        MainFrame frame(entry.mainThread());
        // A fatal message, once confirmed, ends the program through the frame.
        ui::installMessageBoxes(files::globalErrors(), [&frame] { frame.endProgram(1); });
        QObject::connect(&frame, &MainFrame::ended, [](int s) { QCoreApplication::exit(s); });
        frame.open();
        status = QApplication::exec();
        ui::WindowProcedure::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    entry.end();
    return status;
}

}  // namespace pordex::app
