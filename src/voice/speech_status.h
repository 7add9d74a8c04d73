// What a call of the speech layer came to: done, or failed with a reason a
// person can read. Every member of the speech character either succeeds or
// says why it did not, so the caller can treat any failure alike.
#pragma once

#include <string>
#include <utility>

namespace vantrel::voice {

class SpeechStatus {
 public:
  static SpeechStatus Done() { return SpeechStatus(std::string()); }
  static SpeechStatus Failed(std::string reason) {
    if (reason.empty()) reason = "failed";
    return SpeechStatus(std::move(reason));
  }

  bool ok() const { return reason_.empty(); }
  // Empty when the call succeeded.
  const std::string& reason() const { return reason_; }

 private:
  explicit SpeechStatus(std::string reason) : reason_(std::move(reason)) {}

  std::string reason_;
};

}  // namespace vantrel::voice
