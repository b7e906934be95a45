#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/error_manager.h"
#include "platform/files/record_store.h"
#include "platform/runtime/types.h"

namespace pordex::ui {

// What a window asks of the window it runs nested (GlobalRequest); None when it asks nothing.
enum class Request : BYTE { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };

// What the framework keeps per window thread (the context handed to every window run on it):
// the error status, the request and response handed between its windows, and its record store.
// The program derives its own thread from it; the framework never needs more.
class ThreadContext {
  public:
    static constexpr BYTE RequestCompleted = 1, RequestCancelled = 2;

    ThreadContext() = default;
    virtual ~ThreadContext() = default;
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;

    files::ErrorStatus GlobalErrorStatus;
    Request GlobalRequest = Request::None;
    BYTE GlobalResponse = 0;
    LONG VCRRequest = 0;
    // The update forms' history copies (the field-history key), one record per file label;
    // refreshed by each OK of a form on this thread.
    std::map<std::string, std::vector<std::byte>, std::less<>> history;

    // The thread's record buffers and file managers, by label.
    virtual files::RecordStore& records() = 0;

    // The update forms' "Добавить???", "Изменить???", "Удалить???" for a request; empty for
    // any other.
    static std::string_view actionMessage(Request request) {
        switch (request) {
            case Request::Insert:
                return "Добавить???";
            case Request::Change:
                return "Изменить???";
            case Request::Delete:
                return "Удалить???";
            default:
                return {};
        }
    }
};

}  // namespace pordex::ui
