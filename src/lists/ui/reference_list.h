#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "data/window_thread.h"
#include "orders/bank_details.h"
#include "platform/runtime/str.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/update_form.h"
#include "platform/ui/window_procedure.h"

namespace pordex::lists {

// The names a reference list's window gives its list and buttons.
struct ListControls {
    std::string_view list;
    std::string_view select;
    std::string_view insert;
    std::string_view change;
    std::string_view remove;
    std::string_view close;
    // Enter on the list presses the select button.
    bool enterSelects = true;
};

// A reference list: one file in the list, its update form for insert, change and delete, and a
// select button that hands the highlighted entry to the payment-order form of the same thread
// and closes the list completed. "Закрыть" closes it cancelled and leaves the hand-over as it is.
class ReferenceList : public ProgramWindow<ui::WindowProcedure> {
    Q_OBJECT
  public:
    using MakeForm = std::function<ui::WindowProcedure*(ui::WindowProcedure& caller)>;

    ReferenceList(WindowThread& thread, ui::WindowProcedure* caller, const ui::WindowDecl& decl,
                  std::string_view label, ListControls names, MakeForm form);

    ui::BrowseList* list() const;

  protected:
    void init() override;
    void opened() override;
    void kill() override;

    // The highlighted entry becomes the hand-over.
    virtual void choose() = 0;

  private:
    std::string_view label_;
    ListControls names_;
    MakeForm form_;
    bool open_ = false;
};

// A reference list's update form: the framework's form on the list's file, with the request
// named in `ActionMessage` ("Добавить???", "Изменить???", "Удалить???").
class ReferenceForm : public ProgramWindow<ui::UpdateForm> {
    Q_OBJECT
  public:
    ReferenceForm(WindowThread& thread, ui::WindowProcedure* caller, const ui::WindowDecl& decl,
                  std::string_view label);

    Str<40> ActionMessage;
    // The message line: why OK did not store the record.
    Str<50> MES;

  protected:
    void opened() override;
    // Enter in an entry presses OK, as in any dialog.
    bool takeKey(int control, QKeyEvent* event) override;

    // A check that failed goes on the message line, with the signal and the focus on its field,
    // and the form stays open with what was typed; true when nothing failed. A deletion is not
    // checked: a record stored before the checks existed can still be removed.
    bool shown(const std::optional<DetailFailure>& failure);
};

// Runs `window` nested on `caller` (window-modal; the caller is blocked until it closes) and
// returns it; `done` gets the response.
template <class W>
W* runList(ui::WindowProcedure& caller, ui::Done done = {}) {
    auto* w = new W(threadOf(caller), &caller);
    caller.runNested(w, Request::None, std::move(done));
    return w;
}

}  // namespace pordex::lists
