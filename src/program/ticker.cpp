#include "program/ticker.h"

#include <charconv>
#include <string>
#include <utility>

namespace vantrel {

int ScrollRate::Read(std::string_view text) {
  int rate = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, rate);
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
  step_rate_ = rate_.Read(settings_.rate_text());
  busy_ = true;
  StartScroll(std::string(text), /*may_raise=*/true);
}

void Ticker::StartScroll(std::string text, bool may_raise) {
  text_ = std::move(text);
  view_.MoveScrollBox(view_.BlackAreaWidth() + kStartGap);
  view_.SetScrollBoxWidth(view_.SetEntryCaption(text_));
  view_.WriteOnBlackArea(kAquiringWeatherData);
  if (may_raise && settings_.optimize() == 1) priority_.RaisePriority();
  timer_.CallAt(timer_.Now() + std::chrono::milliseconds(kWaitingMilliseconds),
                [this] { AfterWaiting(); });
}

void Ticker::AfterWaiting() {
  if (!busy_) return;  // stopped meanwhile
  view_.ClearBlackArea();
  if (TakeOverByNewerText()) return;
  x_ = view_.ScrollBoxLeft();
  view_.SetEntryVisible(false);
  view_.WriteOnScrollBox(text_);
  deadline_ = timer_.Now();
  Step();
}

// The test comes before each step, so the first step sets the left to where
// it already is, and the last one puts the box one pixel past its width out
// of view.
void Ticker::Step() {
  if (view_.ScrollBoxLeft() < -view_.ScrollBoxWidth()) {
    Finish();
    return;
  }
  view_.MoveScrollBox(x_);
  timer_.CallAt(NextStepTime(), [this] { AfterStep(); });
}

void Ticker::AfterStep() {
  if (!busy_) return;  // stopped meanwhile
  --x_;
  if (newer_text_) {
    view_.ClearScrollBox();
    view_.SetEntryVisible(true);
    TakeOverByNewerText();
    return;
  }
  Step();
}

StepTimer::Clock::time_point Ticker::NextStepTime() {
  deadline_ += std::chrono::milliseconds(step_rate_);
  const StepTimer::Clock::time_point now = timer_.Now();
  if (now - deadline_ > kLongestCatchUp) deadline_ = now;
  return deadline_;
}

bool Ticker::TakeOverByNewerText() {
  if (!newer_text_) return false;
  std::string text = std::move(*newer_text_);
  newer_text_.reset();
  step_rate_ = rate_.Read(settings_.rate_text());
  StartScroll(std::move(text), /*may_raise=*/false);
  return true;
}

void Ticker::Stop() {
  if (!busy_) return;
  newer_text_.reset();
  view_.ClearBlackArea();
  Finish();
}

void Ticker::Finish() {
  ReturnToIdle();
  busy_ = false;
  // The box is read again here: normal, whether or not it was raised.
  if (settings_.optimize() == 1) priority_.NormalPriority();
  if (on_idle_) on_idle_();
}

void Ticker::ReturnToIdle() {
  view_.ClearScrollBox();
  view_.SetEntryVisible(true);
  view_.MoveScrollBox(0);
  view_.SetEntryCaption("");
}

}  // namespace vantrel
