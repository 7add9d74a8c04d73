/*
 * Tracks one fetch's byte count and steady-clock times, and decides when the transfer must end.
 * Received feeds the count that Check measures against the limits, while StartHop restarts the
 * stall and speed measurements but leaves the total and the deadline's start alone. The first stop
 * reason found is kept, and StopReason turns it into text.
 */
#include "download/transfer_watch.h"

namespace vantrel {

namespace {

using std::chrono::milliseconds;

std::string Speed(int64_t bytes_per_second) {
  if (bytes_per_second % 1024 == 0) {
    return std::to_string(bytes_per_second / 1024) + " KB/s";
  }
  return std::to_string(bytes_per_second) + " bytes/s";
}

}  // namespace

// Keeps a reference to `options`, so they must outlive the watch.
TransferWatch::TransferWatch(const FetchOptions& options)
    : options_(options), start_(Clock::now()) {
  StartHop();
}

void TransferWatch::StartHop() {
  last_byte_ = window_start_ = Clock::now();
  window_bytes_ = bytes_;
}

void TransferWatch::Received(size_t count) {
  // An empty read must not refresh last_byte_, or it would postpone the stall limit.
  if (count == 0) return;
  bytes_ += static_cast<int64_t>(count);
  last_byte_ = Clock::now();
}

// The low-speed check looks at whole windows of `low_speed_time`: a window
// that moved less than the speed asks for ends the transfer, any other one
// starts the next window.
TransferStop TransferWatch::Check() {
  if (stop_ != TransferStop::kNone) return stop_;
  const Clock::time_point now = Clock::now();
  // The order decides the reason when several limits are reached at once: cancellation comes
  // first, low speed last.
  if (options_.cancel != nullptr && options_.cancel->Cancelled()) {
    stop_ = TransferStop::kCancelled;
  } else if (now - start_ >= options_.deadline) {
    stop_ = TransferStop::kDeadline;
  } else if (now - last_byte_ >= options_.stall_timeout) {
    stop_ = TransferStop::kStalled;
  } else if (now - window_start_ >= options_.low_speed_time) {
    const int64_t moved = bytes_ - window_bytes_;
    // Cross-multiplied to avoid rounding: at 1024 bytes/s over 30000 ms, 30719 bytes stop the
    // transfer and 30720 do not.
    if (moved * 1000 <
        options_.low_speed_bytes_per_second * options_.low_speed_time.count()) {
      stop_ = TransferStop::kTooSlow;
    } else {
      window_start_ = now;
      window_bytes_ = bytes_;
    }
  }
  return stop_;
}

milliseconds TransferWatch::Elapsed() const {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start_);
}

milliseconds TransferWatch::Remaining() const {
  // Zero or negative once the deadline has passed.
  return options_.deadline - Elapsed();
}

std::string StopReason(TransferStop stop, const FetchOptions& options) {
  switch (stop) {
    case TransferStop::kCancelled:
      return "the download was stopped";
    case TransferStop::kDeadline:
      return "the download took longer than " + Duration(options.deadline);
    case TransferStop::kStalled:
      return "the server sent nothing for " +
             std::to_string(options.stall_timeout.count()) + " s";
    case TransferStop::kTooSlow:
      return "the server sent less than " +
             Speed(options.low_speed_bytes_per_second) + " for " +
             Duration(options.low_speed_time);
    case TransferStop::kNone:
      break;
  }
  return {};
}

std::string Duration(milliseconds span) {
  const auto count = span.count();
  // Only whole units are used: 90000 ms gives "90 s", 1500 ms stays "1500 ms".
  if (count % 60000 == 0) return std::to_string(count / 60000) + " min";
  if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
  return std::to_string(count) + " ms";
}

}  // namespace vantrel
