// What a step that can fail hands back: its value, or why it failed.
//
// A failure is a kind, for the code that decides what comes next, and a
// reason in words, ready for the status line or the console; the caller adds
// what it was doing ("cannot save the settings: ..."). A failure told to the
// user in plain words may also carry the system's own, with what was tried,
// for a tool tip or the console. Failures that cross many frames (the
// database's) stay exceptions.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace vantrel {

// What kind of failure it was.
enum class ErrorKind {
  kFailed,       // any other failure
  kNotFound,     // a file or a row that is not there
  kDamaged,      // there, but not what it should be
  kBusy,         // another holds what is needed; try again later
  kRefused,      // not allowed
  kDeclined,     // the person answered No: nothing to show
  kCancelled,    // stopped on request
  kInputOutput,  // reading or writing failed
};

// The reason of a failure, as a value of its own so that a Result<std::string>
// tells a value from a failure.
struct Error {
  explicit Error(std::string why, ErrorKind what = ErrorKind::kFailed,
                 std::string system_words = {})
      : kind(what), reason(std::move(why)), detail(std::move(system_words)) {}
  ErrorKind kind;
  std::string reason;
  // The system's own words, with what was tried (a path, the database's
  // message); empty when the reason says it all.
  std::string detail;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Error error) : state_(std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }

  // The value, or `fallback` after a failure.
  template <typename U>
  T value_or(U&& fallback) const& {
    return ok() ? std::get<0>(state_) : T(std::forward<U>(fallback));
  }

  // The reason; empty when ok.
  const std::string& error() const {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(state_).reason;
  }
  // The system's own words beside the reason; empty when ok.
  const std::string& detail() const {
    static const std::string kNone;
    return ok() ? kNone : std::get<1>(state_).detail;
  }
  // The kind of failure; kFailed when ok.
  ErrorKind kind() const {
    return ok() ? ErrorKind::kFailed : std::get<1>(state_).kind;
  }

 private:
  std::variant<T, Error> state_;
};

// A step with nothing to hand back but whether it was done.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error)  // NOLINT
      : failed_(true), kind_(error.kind), reason_(std::move(error.reason)) {}

  bool ok() const { return !failed_; }
  const std::string& error() const { return reason_; }
  ErrorKind kind() const { return kind_; }

 private:
  bool failed_ = false;
  ErrorKind kind_ = ErrorKind::kFailed;
  std::string reason_;
};

}  // namespace vantrel
