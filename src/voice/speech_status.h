// What a call of the speech layer came to: done, or failed with a reason a
// person can read and the kind of problem it is, which tells the person what
// to do about it. Every member of the speech character either succeeds or
// says why it did not, so the caller can treat any failure alike.
#pragma once

#include <string>
#include <utility>

namespace vantrel::voice {

enum class SpeechProblem {
  kOther,
  kSoundServer,    // no sound output can be opened
  kCharacterFile,  // mike.acs is missing or wrong
  kVoice,          // espeak-ng lacks its data or the language's voice
};

class SpeechStatus {
 public:
  static SpeechStatus Done() {
    return SpeechStatus(std::string(), SpeechProblem::kOther);
  }
  static SpeechStatus Failed(std::string reason,
                             SpeechProblem problem = SpeechProblem::kOther) {
    if (reason.empty()) reason = "failed";
    return SpeechStatus(std::move(reason), problem);
  }

  bool ok() const { return reason_.empty(); }
  // Empty when the call succeeded.
  const std::string& reason() const { return reason_; }
  SpeechProblem problem() const { return problem_; }

 private:
  SpeechStatus(std::string reason, SpeechProblem problem)
      : reason_(std::move(reason)), problem_(problem) {}

  std::string reason_;
  SpeechProblem problem_;
};

}  // namespace vantrel::voice
