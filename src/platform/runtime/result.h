#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pordex {

// Why an operation failed, as the user is to read it: the message and its title. An empty text
// is a failure with nothing to show (a wait held back, a load the caller stopped); `shown` marks
// one whose message is already up (a fatal one: the program is ending).
struct Reason {
    std::string title;
    std::string text;
    bool shown = false;

    // Whether the user still has to be told.
    bool toShow() const { return !shown && !text.empty(); }
};

// The value of an operation or the reason it failed. It tests true when it holds a value; a
// failure is not shown by being tested, so a caller that leaves it at that has handled it.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Reason reason) : state_(std::in_place_index<1>, std::move(reason)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    // The value, or `fallback` after a failure.
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    // Empty after success.
    const Reason& reason() const {
        static const Reason none;
        return ok() ? none : std::get<1>(state_);
    }

    // A success holding `value` (a test of what came back).
    friend bool operator==(const Result& result, const T& value) {
        return result.ok() && result.value() == value;
    }

  private:
    std::variant<T, Reason> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Reason reason) : reason_(std::move(reason)) {}

    bool ok() const { return !reason_; }
    explicit operator bool() const { return ok(); }
    const Reason& reason() const {
        static const Reason none;
        return reason_ ? *reason_ : none;
    }

  private:
    std::optional<Reason> reason_;
};

// A failure that carries nothing to show (its message was shown or is not wanted).
inline Reason silentFailure() {
    return Reason{};
}

}  // namespace pordex
