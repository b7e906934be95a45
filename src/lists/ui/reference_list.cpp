#include "lists/ui/reference_list.h"

#include <QKeyEvent>

#include "orders/check_order.h"
#include "platform/system/beep.h"
#include "platform/ui/bound_controls.h"
#include "platform/ui/record_slots.h"
#include "platform/ui/visible_signal.h"

namespace pordex::lists {

ReferenceList::ReferenceList(WindowThread& thread, ui::WindowProcedure* caller,
                             const ui::WindowDecl& decl, std::string_view label, ListControls names,
                             MakeForm form)
    : ProgramWindow(thread, caller, decl), label_(label), names_(names), form_(std::move(form)) {
    onAccepted(names_.select, [this] {
        choose();
        closeWith(RequestCompleted);
    });
}

ui::BrowseList* ReferenceList::list() const {
    return controlAs<ui::BrowseList>(names_.list);
}

void ReferenceList::init() {
    if (files::RecordSlot s = dct().slot(label_); s.valid()) {
        s.access->registerOpen();
        open_ = true;
    }
}

void ReferenceList::kill() {
    if (!open_) return;
    open_ = false;
    if (files::RecordSlot s = dct().slot(label_); s.valid()) s.access->releaseOpen();
}

void ReferenceList::opened() {
    ui::BrowseList* l = list();
    if (!l) return;
    l->setInsertButton(names_.insert);
    l->setChangeButton(names_.change);
    l->setDeleteButton(names_.remove);
    if (names_.enterSelects) l->setSelectButton(names_.select);
    l->setUpdateProcedure(form_);
    setCancelControl(names_.close);
    l->setFocus();
}

ReferenceForm::ReferenceForm(WindowThread& thread, ui::WindowProcedure* caller,
                             const ui::WindowDecl& decl, std::string_view label)
    : ProgramWindow(thread, caller, decl, label) {
    bindVariable("ActionMessage", ui::FieldRef::of(ActionMessage));
    bindVariable("MES", ui::FieldRef::of(MES));
}

void ReferenceForm::opened() {
    UpdateForm::opened();
    ActionMessage = WindowThread::actionMessage(request());
    tabInReadingOrder();
}

bool ReferenceForm::takeKey(int control, QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const ui::Control* c = controlAt(control);
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && c && c->bound &&
        okControl() != 0) {
        post(okControl());
        return true;
    }
    return UpdateForm::takeKey(control, event);
}

bool ReferenceForm::shown(const std::optional<DetailFailure>& failure) {
    MES.clear();
    if (!failure || request() == Request::Delete) {
        display();
        return true;
    }
    MES.assign(failure->message);
    display();
    for (const Beep& b : beeps::lowBeep) sys::beep(b.tone, b.duration);
    // The bell is not heard on most desktops: the message line shows the signal too.
    ui::flashControl(control("?MES"));
    if (QWidget* w = control(failure->focus)) w->setFocus(Qt::OtherFocusReason);
    return false;
}

}  // namespace pordex::lists
