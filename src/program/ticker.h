// The weather ticker: one line of text scrolled from right to left across the
// top row of the strip, one pixel per step, after two seconds of a waiting
// text. The scroll is an animation on the window thread: each step moves the
// box and asks a StepTimer to call the next one at its time, so the window
// serves its events between steps without any loop of the ticker's own. The
// steps are plain position and text changes on a TickerView, and the
// priority changes go through a ThreadPriority, so that tests run a whole
// scroll in milliseconds and see every step.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

inline constexpr const char* kAquiringWeatherData = "Aquiring Weather Data...";
inline constexpr int kWaitingMilliseconds = 2000;
// The box starts this far right of the visible area.
inline constexpr int kStartGap = 10;
inline constexpr std::chrono::milliseconds kLongestCatchUp(20);

// The strip's controls as the ticker moves and writes them.
class TickerView {
 public:
  virtual ~TickerView() = default;

  virtual int BlackAreaWidth() const = 0;
  virtual int ScrollBoxLeft() const = 0;
  virtual int ScrollBoxWidth() const = 0;
  virtual void MoveScrollBox(int left) = 0;
  virtual void SetScrollBoxWidth(int width) = 0;

  // The entry row's label takes the caption and sizes itself to it; returns
  // the width it took. The typed entry is used up.
  virtual int SetEntryCaption(std::string_view caption) = 0;
  virtual void SetEntryVisible(bool visible) = 0;

  // Text written on the black area at its top left corner, or cleared.
  virtual void WriteOnBlackArea(std::string_view text) = 0;
  virtual void ClearBlackArea() = 0;
  // Text written on the moving box at its top left corner, or cleared.
  virtual void WriteOnScrollBox(std::string_view text) = 0;
  virtual void ClearScrollBox() = 0;
};

// When the ticker's next step is due. The desktop's is a precise timer of the
// window's event loop; tests use a clock that jumps to each deadline.
class StepTimer {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~StepTimer() = default;
  virtual Clock::time_point Now() = 0;
  // Calls `due` once from the event loop, at `deadline` or just after, never
  // before; a call not yet made is replaced.
  virtual void CallAt(Clock::time_point deadline,
                      std::function<void()> due) = 0;
};

// The current thread's scheduling priority.
class ThreadPriority {
 public:
  virtual ~ThreadPriority() = default;
  virtual void RaisePriority() = 0;  // above normal; quietly none if refused
  virtual void NormalPriority() = 0;
};

// The scroll rate in milliseconds per step, from the rate box's text: the
// text when it is a whole number from 1 to 20, else the last such rate (4
// before any), since the box may be empty or half edited when a scroll
// starts.
class ScrollRate {
 public:
  static constexpr int kFirst = 4;
  static constexpr int kLowest = 1;
  static constexpr int kHighest = 20;

  int Read(std::string_view text);

 private:
  int last_valid_ = kFirst;
};

struct TickerSettings {
  std::function<std::string()> rate_text;  // the rate box
  std::function<int()> optimize;           // the check box, 1 when on
};

class Ticker {
 public:
  Ticker(TickerView& view, StepTimer& timer, ThreadPriority& priority,
         TickerSettings settings, std::function<void()> on_idle = {})
      : view_(view),
        timer_(timer),
        priority_(priority),
        settings_(std::move(settings)),
        on_idle_(std::move(on_idle)) {}

  // Starts scrolling the text and returns at once; `on_idle` is called when
  // it has passed the left edge. Asked while a scroll runs, it hands the text
  // to the running scroll, which starts over with it at its next step: the
  // pilot sees the text asked for last, and scrolls never overlap.
  void ScrollTicker(std::string_view text);

  // Ends a running scroll at once, the strip idle again (it has gone from
  // view); `on_idle` is called. Nothing when no scroll runs.
  void Stop();

  // From the call that starts a scroll until the strip is idle again.
  bool TickerBusy() const { return busy_; }

 private:
  // The waiting text and the box out of view on the right; the moving
  // begins two seconds later. Only the first scroll of a run may raise the
  // priority.
  void StartScroll(std::string text, bool may_raise);
  void AfterWaiting();
  // One step: the box to x, then the next step at its time; the end once
  // the box is out of view on the left.
  void Step();
  void AfterStep();
  // The next step's time on a fixed schedule, so that small delays do not
  // add up (the next steps catch up). A step later than kLongestCatchUp
  // starts the schedule again from now instead, so the text never jumps by
  // more than that.
  StepTimer::Clock::time_point NextStepTime();
  // Starts the newer text over when one arrived; true then.
  bool TakeOverByNewerText();
  void Finish();
  void ReturnToIdle();

  TickerView& view_;
  StepTimer& timer_;
  ThreadPriority& priority_;
  TickerSettings settings_;
  std::function<void()> on_idle_;
  ScrollRate rate_;
  bool busy_ = false;
  std::optional<std::string> newer_text_;
  // The scroll that runs.
  std::string text_;
  int step_rate_ = ScrollRate::kFirst;
  int x_ = 0;
  StepTimer::Clock::time_point deadline_;
};

}  // namespace vantrel
