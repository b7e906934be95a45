#pragma once

#include "lists/ui/reference_list.h"

namespace pordex::lists {

// The VO-code list `KNN_TAB`: the codes of KNN in file order, the highlighted code's four lines
// of explanation beside the list; the select button hands the code over as KNN1.
class KnnTab : public ReferenceList {
    Q_OBJECT
  public:
    static ui::WindowDecl decl();
    KnnTab(WindowThread& thread, ui::WindowProcedure* caller);

  protected:
    void choose() override;
};

// The VO code's update form `KNN_FORM`: the focus starts on OK, so Enter at once saves.
class KnnForm : public ReferenceForm {
    Q_OBJECT
  public:
    static ui::WindowDecl decl();
    KnnForm(WindowThread& thread, ui::WindowProcedure* caller);

  protected:
    void opened() override;
};

// Runs the VO-code list nested on `caller`'s thread; returns at once with the window.
KnnTab* KNN_TAB(ui::WindowProcedure& caller, ui::Done done = {});

}  // namespace pordex::lists
