#include "data/window_thread.h"

namespace pordex {

WindowThread::WindowThread(Kind kind, files::ErrorManager& errors)
    : dct(kind == Kind::Main ? Dictionary::Start::Deferred : Dictionary::Start::Now,
          &GlobalErrorStatus, errors),
      kind_(kind) {}

std::string_view WindowThread::actionMessage(BYTE request) {
    switch (request) {
        case InsertRecord:
            return "Добавить???";
        case ChangeRecord:
            return "Изменить???";
        case DeleteRecord:
            return "Удалить???";
        default:
            return {};
    }
}

}  // namespace pordex
