// The limits a fetch sets on its transfer itself, beyond libcurl's connect
// timeout and size limit: the cancel flag, the deadline of the whole fetch,
// the time without a byte and the lowest average speed. The fetch looks at
// them from libcurl's progress callback and between its short waits on the
// sockets, so each ends the transfer within a fraction of a second of being
// reached, and the reason says which one did.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "download/http_fetch.h"

namespace vantrel {

enum class TransferStop { kNone, kCancelled, kDeadline, kStalled, kTooSlow };

class TransferWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TransferWatch(const FetchOptions& options);

  // Each answer of a redirect chain gets the stall and speed limits anew;
  // the deadline runs on.
  void StartHop();
  // Bytes of headers or body arrived.
  void Received(size_t count);
  // Whether the transfer is to end now, and why; once it is, it stays so.
  TransferStop Check();

  TransferStop stop() const { return stop_; }
  std::chrono::milliseconds Elapsed() const;
  std::chrono::milliseconds Remaining() const;

 private:
  const FetchOptions& options_;
  Clock::time_point start_;
  Clock::time_point last_byte_;
  Clock::time_point window_start_;  // of the current low-speed window
  int64_t bytes_ = 0;
  int64_t window_bytes_ = 0;  // bytes_ when the window began
  TransferStop stop_ = TransferStop::kNone;
};

// The reason for the user, such as "the server sent less than 1 KB/s for
// 30 s"; empty for kNone.
std::string StopReason(TransferStop stop, const FetchOptions& options);

// A span as a person reads it: "5 min", "30 s", "250 ms".
std::string Duration(std::chrono::milliseconds span);

}  // namespace vantrel
