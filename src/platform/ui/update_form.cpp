#include "platform/ui/update_form.h"

#include <QKeyEvent>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/ui/bound_controls.h"
#include "platform/ui/file_wait.h"
#include "platform/ui/record_slots.h"

namespace pordex::ui {

UpdateForm::UpdateForm(ThreadContext& thread, WindowProcedure* caller, const WindowDecl& decl,
                       std::string_view primaryLabel)
    : WindowProcedure(thread, caller, decl), primary_(primaryLabel) {}

RecordSlot UpdateForm::primary() const {
    return records().slot(primary_);
}

void UpdateForm::setHistoryControls(std::vector<std::string> names) {
    historyNames_ = std::move(names);
    historyListed_ = true;
}

bool UpdateForm::hasHistory(int control) const {
    const Control* found = controlAt(control);
    if (!found || !found->bound) return false;
    const Control& c = *found;
    if (historyListed_)
        return std::find(historyNames_.begin(), historyNames_.end(), c.decl->name) !=
               historyNames_.end();
    // Every control on a field of the primary file.
    const std::string_view use = c.decl->use;
    const auto colon = use.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view label = use.substr(0, colon);
    return files::sameName(label, primary_);
}

void UpdateForm::restoreFromHistory(int control) {
    if (!hasHistory(control)) return;
    const RecordSlot slot = primary();
    if (!slot.valid()) return;
    const Control& c = *controlAt(control);
    const FieldRef target = c.bound->field();
    // The copy of this thread, or an empty record when nothing was saved on it yet.
    std::vector<std::byte> copy;
    if (auto it = thread().history.find(primary_); it != thread().history.end()) {
        copy = it->second;
    } else {
        copy.resize(slot.desc->recordSize);
        clearRecord(*slot.desc, copy.data());
    }
    const char* base = reinterpret_cast<const char*>(slot.buffer);
    const std::ptrdiff_t offset = target.data() - base;
    if (offset < 0 || static_cast<std::size_t>(offset) + target.width() > copy.size()) return;
    target.setBytes({reinterpret_cast<const char*>(copy.data()) + offset, target.width()});
    c.bound->display();
    display();
}

void UpdateForm::init() {
    if (RecordSlot s = primary(); s.valid()) s.access->registerOpen();
}

void UpdateForm::kill() {
    if (RecordSlot s = primary(); s.valid()) s.access->releaseOpen();
}

void UpdateForm::opened() {
    // The forms' usual buttons; a form with other names registers its own.
    if (controlNumber("?OK")) setOkControl("?OK");
    if (controlNumber("?CANCEL")) setCancelControl("?CANCEL");
    const RecordSlot slot = primary();
    if (!slot.valid()) return;
    if (request() == Request::Insert) records().prime(primary_);
    original_.assign(slot.buffer, slot.buffer + slot.desc->recordSize);
}

bool UpdateForm::takeKey(int control, QKeyEvent* event) {
    if (isHistoryKey(event) && hasHistory(control)) {
        restoreFromHistory(control);
        return true;
    }
    return WindowProcedure::takeKey(control, event);
}

void UpdateForm::takeCompleted() {
    if (!acceptAll()) return;
    // A file another program holds, for the form's own step or for the save, is waited for
    // while the other windows work on.
    auto done = [this] {
        if (saved_ && !isClosing()) closeWith(RequestCompleted);
    };
    auto save = [this, done] {
        if (isClosing()) return;
        if (FileWait::run(this, this, [this] { return trySave(); }, done, {})) done();
    };
    auto passed = std::make_shared<bool>(false);
    auto checked = [passed, save] {
        if (*passed) save();
    };
    auto check = [this, passed] { return isClosing() ? std::string() : tryCompletion(*passed); };
    if (FileWait::run(this, this, check, checked, {})) checked();
}

std::string UpdateForm::trySave() {
    saved_ = false;
    const RecordSlot slot = primary();
    if (isClosing() || !slot.valid()) return {};
    slot.access->setLockWait(files::LockWait::Poll);
    saved_ = save();
    slot.access->setLockWait(files::LockWait::Block);
    return !saved_ && slot.access->waiting() ? std::string(slot.desc->path) : std::string();
}

bool UpdateForm::save() {
    const RecordSlot slot = primary();
    if (!slot.valid()) return false;
    const std::size_t size = slot.desc->recordSize;
    // The history copy of this thread follows every OK.
    thread().history[primary_].assign(slot.buffer, slot.buffer + size);
    switch (request()) {
        case Request::Insert:
            return slot.access->insert();
        case Request::Change:
            if (original_.size() == size && std::memcmp(original_.data(), slot.buffer, size) == 0)
                return true;  // nothing altered: nothing written
            return slot.access->update();
        case Request::Delete:
            return slot.access->deleteRecord();
        default:
            return true;
    }
}

}  // namespace pordex::ui
