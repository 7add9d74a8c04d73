// What the one status line shows, decided without a window: the window only
// draws the text and tool tip this says.
//
// Texts have a weight. The tracking tick's routine texts ("Weather Engine
// Active", "Loading Weather.", "Switching stations", and the age of an old
// report, "KSEA's report is 26 hours old") say that all runs as it should;
// a job's texts (progress, "Downloading METAR File", what it did) say what
// runs; every other text is a failure's reason. A failure stays on the line
// until a job's text or another failure replaces it, or the user gives a
// weather command; a routine text does so only once the failure has been
// there a minute, so that the 30-second tick does not wipe a reason before
// it is read. A command the window refused
// while a job runs shows for a while over the line, after which the running
// job's text comes back.
//
// A text may come with its technical detail (the system's own words, what
// was tried); the detail is the tool tip of that text and goes with it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

enum class StatusWeight { kRoutine, kJob, kFailure };

// The weight of a text by what it says.
StatusWeight WeightOf(std::string_view text);

class StatusLine {
 public:
  using Clock = std::chrono::steady_clock;
  // The least time a failure stays against the tracking tick's texts.
  static constexpr std::chrono::minutes kFailureKept{1};

  struct Entry {
    std::string text;
    std::string detail;  // empty when there is none
    StatusWeight weight = StatusWeight::kJob;
    Clock::time_point since{};
  };

  // A text of a job or of the tracking tick, at `now`. False when it does
  // not replace the line (a routine text against a fresh failure). The same
  // text again keeps its place and takes a new detail, if one is given.
  bool Offer(std::string_view text, std::string_view detail,
             Clock::time_point now);

  // A command refused while a job runs: `text` shows until `now + hold`,
  // then the line comes back as the job left it meanwhile.
  void Refuse(std::string_view text, std::string_view detail,
              Clock::time_point now, Clock::duration hold);

  // The detail of the text on the line, told after it (a command's end
  // says why it failed); empty takes the detail away. Returns that text.
  const std::string& Explain(std::string_view detail) {
    line_.detail = detail;
    return line_.text;
  }

  // A load or a download has been asked for: a failure on the line has been
  // answered, and the command's texts replace it, routine ones too.
  void Answered() { line_.weight = StatusWeight::kJob; }

  // The job a refusal was about has ended: its outcome shows at once.
  void EndRefusal() { refusal_.reset(); }

  // What the line shows at `now`.
  const Entry& Shown(Clock::time_point now) const;

  // When the line changes by itself after `now` (a refusal's end), or
  // nothing.
  std::optional<Clock::time_point> NextChange(Clock::time_point now) const;

 private:
  Entry line_;
  std::optional<Entry> refusal_;
  Clock::time_point refusal_until_{};
};

}  // namespace vantrel
