#include "data/dictionary.h"

namespace pordex {

Dictionary::Dictionary(Start start, files::ErrorStatus* status, files::ErrorManager& errors)
    : status_(status), errors_(errors) {
#define PORDEX_REGISTER(label, Record, file) \
    addFile(Access.label, reinterpret_cast<std::byte*>(&label), file());
    PORDEX_FILES(PORDEX_REGISTER)
#undef PORDEX_REGISTER
    // A new payment order is marked "N" whether or not the buffer was kept.
    Access.REW.setPrimeRule([](RewRecord& r) { r.N_D = "N"; });
    if (start == Start::Now) DctInit();
}

Dictionary::~Dictionary() {
    DctKill();
}

void Dictionary::DctInit() {
    if (initialised_) return;
    FilesInit();
    initialised_ = true;
}

void Dictionary::FilesInit() {
#define PORDEX_INIT(label, Record, file)                \
    Access.label.init(file(), label, errors_, status_); \
    Relate.label.init(Access.label);                    \
    note("init", #label);
    PORDEX_FILES(PORDEX_INIT)
#undef PORDEX_INIT
}

void Dictionary::DctKill() {
    if (!initialised_) return;
        // Closes each file and unbinds its file manager.
#define PORDEX_KILL(label, Record, file) \
    Relate.label.kill();                 \
    note("kill", #label);
    PORDEX_FILES(PORDEX_KILL)
#undef PORDEX_KILL
    initialised_ = false;
}

}  // namespace pordex
