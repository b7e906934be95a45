#pragma once

#include <string_view>
#include <vector>

#include "data/globals.h"
#include "data/window_thread.h"
#include "platform/runtime/types.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/window_procedure.h"

namespace pordex {

// The journal of payment orders `REW_TAB`: every order of REW, newest first, narrowed by the four
// process-wide search texts; the highlighted order's names and purpose in the panel below; the
// payment-order form opened nested to add, change or delete an order. The journal never writes
// REW itself. What it decides is in orders/journal_*.h; this window shows it.
class RewTab : public ProgramWindow<ui::WindowProcedure> {
    Q_OBJECT
  public:
    // The controls code and tests reach.
    static constexpr std::string_view kSearchPayer = "?NAME_P";
    static constexpr std::string_view kSearchPayerBank = "?NAME_BNP";
    static constexpr std::string_view kSearchRecipient = "?NAME_POL";
    static constexpr std::string_view kSearchPurpose = "?NAME_N";
    static constexpr std::string_view kFind = "?Find";
    static constexpr std::string_view kClearFind = "?ClearFind";
    static constexpr std::string_view kToday = "?T_DATA";
    static constexpr std::string_view kList = "?Browse:1";
    static constexpr std::string_view kInsert = "?Insert";
    static constexpr std::string_view kChange = "?Change";
    static constexpr std::string_view kDelete = "?Delete";
    static constexpr std::string_view kClose = "?Close";
    static constexpr std::string_view kDetails = "?Group1";
    // The highlighted order in the panel below the list.
    static constexpr std::string_view kPayer = "?REW:N_PLA";
    static constexpr std::string_view kPayerBank = "?REW:BANK_PLA";
    static constexpr std::string_view kRecipientBank = "?REW:N_BANK";
    static constexpr std::string_view kRecipient = "?REW:N_POL";
    static constexpr std::string_view kPurpose = "?REW:NAME";

    static ui::WindowDecl decl();

    RewTab(WindowThread& thread, ui::WindowProcedure* caller);

    ui::BrowseList* list() const;
    // The date shown as "Текущая дата:".
    LONG tData() const { return T_DATA_; }

    void reset(bool force = false) override;

  protected:
    void init() override;
    void opened() override;
    void kill() override;

  private:
    static const std::vector<ui::ControlDecl>& declaredControls();

    // The controls' handlers.
    void searchTyped();
    void find();
    void clearFind();
    // The list's record test follows the search texts as they now stand.
    void takeSearch();
    // The journal's own part of a reset: the date and the delete flag.
    void resetSteps();

    Globals& globals_;  // the search texts, shared by every journal
    LONG T_DATA_ = 0;
    bool filesOpen_ = false;
};

// Starts the journal on a window thread of its own (the main menu's "Подготовка платежных
// поручений"); several may be open at once. Returns at once with the window, for tests.
RewTab* REW_TAB();

}  // namespace pordex
