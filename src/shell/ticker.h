// The weather ticker: one line of text scrolled from right to left across the
// top row of the strip, one pixel per step, after two seconds of a waiting
// text. The steps are plain position and text changes on a TickerView; the
// waits go through a Pacer and the priority changes through a ThreadPriority,
// so that tests run a whole scroll in milliseconds and see every step.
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

  virtual int Picture2Width() const = 0;
  virtual int ScrollBoxLeft() const = 0;
  virtual int ScrollBoxWidth() const = 0;
  virtual void MoveScrollBox(int left) = 0;
  virtual void SetScrollBoxWidth(int width) = 0;

  // The entry row's label takes the caption and sizes itself to it; returns
  // the width it took. The typed entry is used up.
  virtual int SetEntryCaption(std::string_view caption) = 0;
  virtual void SetEntryVisible(bool visible) = 0;

  // Text written on the black area at its top left corner, or cleared.
  virtual void WriteOnPicture2(std::string_view text) = 0;
  virtual void ClearPicture2() = 0;
  // Text written on the moving box at its top left corner, or cleared.
  virtual void WriteOnScrollBox(std::string_view text) = 0;
  virtual void ClearScrollBox() = 0;
};

// Waits that keep serving window events.
class Pacer {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~Pacer() = default;
  virtual Clock::time_point Now() = 0;
  // Returns at `deadline` or just after, never before.
  virtual void WaitUntil(Clock::time_point deadline) = 0;

  // A wait of n milliseconds from now.
  void Pause(int milliseconds) {
    WaitUntil(Now() + std::chrono::milliseconds(milliseconds));
  }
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
  Ticker(TickerView& view, Pacer& pacer, ThreadPriority& priority,
         TickerSettings settings)
      : view_(view),
        pacer_(pacer),
        priority_(priority),
        settings_(std::move(settings)) {}

  // Scrolls the text and returns when it has passed the left edge. Asked
  // while a scroll runs (a press served during one of its waits), it hands
  // the text to the running scroll, which starts over with it at its next
  // step, and returns at once: the pilot sees the text asked for last, and
  // scrolls never nest.
  void ScrollTicker(std::string_view text);

  bool TickerBusy() const { return busy_; }

 private:
  // One scroll of the text; a newer text when one arrived meanwhile.
  std::optional<std::string> ScrollOnce(const std::string& text, int rate,
                                        bool may_raise);
  // The wait after a step: until the step's time on a fixed schedule, so
  // that small delays do not add up (the next steps catch up). A step later
  // than kLongestCatchUp starts the schedule again from now instead, so the
  // text never jumps by more than that.
  void WaitForStep(Pacer::Clock::time_point& deadline, int rate);
  std::optional<std::string> TakeNewerText();
  void ReturnToIdle();

  TickerView& view_;
  Pacer& pacer_;
  ThreadPriority& priority_;
  TickerSettings settings_;
  ScrollRate rate_;
  bool busy_ = false;
  std::optional<std::string> newer_text_;
};

}  // namespace vantrel
