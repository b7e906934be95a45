#pragma once

#include "lists/ui/reference_list.h"

namespace pordex::lists {

// The standard recipients list `POL_TAB`: the recipients of POL by number (number 0 is outside
// the key and not listed), with a step locator on the number. The select button, Enter and a
// double click hand the highlighted recipient's number over as K_POL; nothing else does.
class PolTab : public ReferenceList {
    Q_OBJECT
  public:
    static ui::WindowDecl decl();
    PolTab(WindowThread& thread, ui::WindowProcedure* caller);

  protected:
    void opened() override;
    void choose() override;
};

// The recipient's update form `UpdatePol`: its title names the request; a number entry that gets
// the focus with number 0 is offered the next number.
class UpdatePolWindow : public ReferenceForm {
    Q_OBJECT
  public:
    static ui::WindowDecl decl();
    UpdatePolWindow(WindowThread& thread, ui::WindowProcedure* caller);

  protected:
    void opened() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // OK stores only details that pass the checks.
    bool completion() override;

  private:
    void propose();
};

// Runs the recipients list nested on `caller`'s thread; returns at once with the window.
PolTab* POL_TAB(ui::WindowProcedure& caller, ui::Done done = {});

}  // namespace pordex::lists
