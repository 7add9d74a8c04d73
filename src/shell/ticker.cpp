/*
 * Runs a scroll as one loop that returns only when the text has left the strip. The pacer serves
 * window events during its waits, so ScrollTicker() can be entered again from inside itself; busy_
 * turns such a call into a text left in newer_text_, which the running loop picks up after its
 * next wait.
 */
#include "shell/ticker.h"

#include <charconv>
#include <utility>

namespace vantrel {

int ScrollRate::Read(std::string_view text) {
  int rate = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, rate);
  // The whole text must be the number: after "12", both "12a" and "25" give 12 again.
  if (!text.empty() && error == std::errc() && stop == end && rate >= kLowest &&
      rate <= kHighest) {
    last_valid_ = rate;
  }
  return last_valid_;
}

void Ticker::ScrollTicker(std::string_view text) {
  if (busy_) {
    newer_text_ = std::string(text);
    return;
  }
  int rate = rate_.Read(settings_.rate_text());
  busy_ = true;
  std::optional<std::string> next = std::string(text);
  // Only the first text of a run may raise the priority; texts that take over find it already
  // done.
  bool may_raise = true;
  while (next) {
    const std::string current = std::move(*next);
    next = ScrollOnce(current, rate, may_raise);
    may_raise = false;
    if (next) rate = rate_.Read(settings_.rate_text());
  }
  ReturnToIdle();
  busy_ = false;
  if (settings_.optimize() == 1) priority_.NormalPriority();
}

std::optional<std::string> Ticker::ScrollOnce(const std::string& text, int rate,
                                              bool may_raise) {
  view_.MoveScrollBox(view_.Picture2Width() + kStartGap);
  view_.SetScrollBoxWidth(view_.SetEntryCaption(text));
  view_.WriteOnPicture2(kAquiringWeatherData);
  if (may_raise && settings_.optimize() == 1) priority_.RaisePriority();
  pacer_.Pause(kWaitingMilliseconds);
  view_.ClearPicture2();
  if (std::optional<std::string> newer = TakeNewerText()) return newer;

  int x = view_.ScrollBoxLeft();
  view_.SetEntryVisible(false);
  view_.WriteOnScrollBox(text);
  Pacer::Clock::time_point deadline = pacer_.Now();
  // For a box 100 wide the pass that starts at -100 still runs and moves it to -101, which ends
  // the loop.
  while (view_.ScrollBoxLeft() >= -view_.ScrollBoxWidth()) {
    view_.MoveScrollBox(x);
    WaitForStep(deadline, rate);
    --x;
    if (std::optional<std::string> newer = TakeNewerText()) {
      view_.ClearScrollBox();
      view_.SetEntryVisible(true);
      return newer;
    }
  }
  return std::nullopt;
}

void Ticker::WaitForStep(Pacer::Clock::time_point& deadline, int rate) {
  deadline += std::chrono::milliseconds(rate);
  const Pacer::Clock::time_point now = pacer_.Now();
  // At 4 ms a step, a delay of 15 ms is made up by steps that do not wait, while one of 50 ms is
  // dropped.
  if (now - deadline > kLongestCatchUp) deadline = now;
  pacer_.WaitUntil(deadline);
}

std::optional<std::string> Ticker::TakeNewerText() {
  // Empties the slot as well, so that a text is taken only once; a moved-from optional would still
  // hold a value.
  return std::exchange(newer_text_, std::nullopt);
}

void Ticker::ReturnToIdle() {
  view_.ClearScrollBox();
  view_.SetEntryVisible(true);
  view_.MoveScrollBox(0);
  view_.SetEntryCaption("");
}

}  // namespace vantrel
