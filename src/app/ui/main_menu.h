#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "data/window_thread.h"
#include "platform/runtime/types.h"
#include "platform/ui/window_procedure.h"

namespace pordex::app {

// The main menu `sis`: today's date under "Текущая дата:", the journal of payment orders on a
// thread of its own, the payers and recipients lists and the export to the bank nested on this
// window's thread.
class MainMenu : public ui::WindowProcedure {
    Q_OBJECT
  public:
    // The menu items and the date, by name.
    static constexpr std::string_view kJournal = "?Item2";
    static constexpr std::string_view kBankExport = "?ItemBankExport";
    static constexpr std::string_view kPayers = "?Item4";
    static constexpr std::string_view kRecipients = "?Item5";
    static constexpr std::string_view kExit = "?Item7";
    static constexpr std::string_view kDate = "?DATE1";

    MainMenu(WindowThread& thread, ui::WindowProcedure* caller);

    static ui::WindowDecl declaration();

    // The day the menu shows as today (tests replace the clock); empty restores it.
    static void setClock(std::function<LONG()> clock);

    void reset(bool force = false) override;

  protected:
    void opened() override;
    void changeEvent(QEvent* event) override;

  private:
    static const std::vector<ui::ControlDecl>& declaredControls();

    // The items' handlers.
    void openJournal();
    void openBankExport();
    void openPayers();
    void openRecipients();
    void quit();
    // Runs a list or the export nested: the menu waits, window-modal, until it is closed.
    void runNestedAndReset(ui::WindowProcedure* window);

    // The notice of an outdated bank directory, at the first opening of the day.
    void tellOutdatedDirectory();
};

}  // namespace pordex::app
