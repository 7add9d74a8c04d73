// A request to stop a long operation early, made from another thread.
//
// The window thread sets it (Exit, the close box, "Deactivate"); the
// operation running on another thread reads it at its progress points (the
// load between rows, the fetch in libcurl's progress callback) and ends there,
// leaving what it was writing as it was before it began.
#pragma once

#include <atomic>

namespace vantrel {

class CancelToken {
 public:
  CancelToken() = default;
  // A token that also reads as set once `first` or `second` (either may be
  // null) is: one operation's own stop ("Deactivate" stops the download
  // only) beside the stop of all the work (the program ends). Both must
  // outlive this token.
  CancelToken(const CancelToken* first, const CancelToken* second)
      : also_{first, second} {}
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool Cancelled() const {
    if (cancelled_.load(std::memory_order_relaxed)) return true;
    for (const CancelToken* also : also_) {
      if (also != nullptr && also->Cancelled()) return true;
    }
    return false;
  }

 private:
  std::atomic<bool> cancelled_{false};
  const CancelToken* also_[2] = {nullptr, nullptr};
};

}  // namespace vantrel
