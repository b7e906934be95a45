#pragma once

#include <functional>
#include <string_view>
#include <type_traits>

#include "data/file_layouts.h"
#include "data/file_list.h"
#include "data/records.h"
#include "platform/files/error_manager.h"
#include "platform/files/file_manager.h"
#include "platform/files/record_store.h"

namespace pordex {

using files::FILE_ORDER;

// The data store of one window thread: the nine record buffers and, per file, the file manager
// (`Access.REW`) and the relation manager (`Relate.REW`). `REW:N_SC_A` on this thread is
// `dct.REW.N_SC_A`. Two dictionaries never share a buffer or a connection. The window framework
// reaches the files by label through the record store.
class Dictionary : public files::RecordStore {
  public:
    // The main thread builds its store in the program entry, after the settings store is ready,
    // so its dictionary is constructed with Deferred and the entry calls DctInit().
    enum class Start { Now, Deferred };

    explicit Dictionary(Start start = Start::Now, files::ErrorStatus* status = nullptr,
                        files::ErrorManager& errors = files::globalErrors());
    ~Dictionary();  // DctKill()

    // Creates the 18 managers in the order of the file list (REW, BL2, KBP, KNN, KSZ, MCO, POL,
    // BIK, PRP), then FilesInit(). Calling it twice changes nothing.
    void DctInit();
    // Initialises the nine relation managers (each first its file manager) in the same order.
    void FilesInit();
    // Closes and destroys the managers in the same order. Calling it twice changes nothing.
    void DctKill();
    bool initialised() const { return initialised_; }

#define PORDEX_BUFFER(label, Record, file) Record label{};
    // The thread's record buffers, blank until a window fills them.
    PORDEX_FILES(PORDEX_BUFFER)
#undef PORDEX_BUFFER

    // The file managers: `dct.Access.REW.fetch(REW_KEY_4)`.
    struct AccessManagers {
#define PORDEX_ACCESS(label, Record, file) files::FileManager<Record> label;
        PORDEX_FILES(PORDEX_ACCESS)
#undef PORDEX_ACCESS
    } Access;

    // The relation managers: `dct.Relate.REW.open()` / `close()`.
    struct RelationManagers {
#define PORDEX_RELATE(label, Record, file) files::RelationManager<Record> label;
        PORDEX_FILES(PORDEX_RELATE)
#undef PORDEX_RELATE
    } Relate;

    // The buffer and managers of a file chosen by its record type.
    template <class R>
    files::FileManager<R>& access() {
        return byRecord<R>(Access);
    }
    template <class R>
    files::RelationManager<R>& relate() {
        return byRecord<R>(Relate);
    }

    // Follows the set-up and tear-down file by file: ("init", "REW") ... ("kill", "PRP").
    using Trace = std::function<void(std::string_view step, std::string_view label)>;
    void setTrace(Trace trace) {
        trace_ = std::move(trace);
    }

  private:
    // The member of `managers` (Access or Relate) for the file of record type R.
    template <class R, class Managers>
    static auto& byRecord(Managers& managers);

    void note(std::string_view step, std::string_view label) {
        if (trace_) trace_(step, label);
    }

    files::ErrorStatus* status_;
    files::ErrorManager& errors_;
    bool initialised_ = false;
    Trace trace_;
};

template <class R, class Managers>
auto& Dictionary::byRecord(Managers& managers) {
#define PORDEX_MANAGER_OF(label, Record, file) \
    if constexpr (std::is_same_v<R, Record>)   \
        return managers.label;                 \
    else
    PORDEX_FILES(PORDEX_MANAGER_OF)
#undef PORDEX_MANAGER_OF
    static_assert(sizeof(R) == 0, "not a record of the store");
}

}  // namespace pordex
