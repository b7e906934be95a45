#pragma once

#include "lists/ui/reference_list.h"

namespace pordex::lists {

// The payers list `KBP_TAB`: every payer of KBP in file order; the select button hands the
// highlighted payer's number to the payment-order form as PLAT.
class KbpTab : public ReferenceList {
    Q_OBJECT
  public:
    static ui::WindowDecl decl();
    KbpTab(WindowThread& thread, ui::WindowProcedure* caller);

  protected:
    void choose() override;
};

// The payer's update form `KBP_FORM`: a new payer is offered a free number; OK stores only
// details that pass the checks.
class KbpForm : public ReferenceForm {
    Q_OBJECT
  public:
    static ui::WindowDecl decl();
    KbpForm(WindowThread& thread, ui::WindowProcedure* caller);

  protected:
    bool completion() override;
    void opened() override;
};

// Runs the payers list nested on `caller`'s thread; returns at once with the window.
KbpTab* KBP_TAB(ui::WindowProcedure& caller, ui::Done done = {});

}  // namespace pordex::lists
