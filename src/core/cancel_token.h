// A request to stop a long operation early, made from another thread.
//
// The window thread sets it (Exit, the close box, "Deactivate"); the
// operation running on the worker reads it at its progress points (the load
// between rows, the fetch in libcurl's progress callback) and ends there,
// leaving what it was writing as it was before it began.
#pragma once

#include <atomic>

namespace vantrel {

class CancelToken {
 public:
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace vantrel
