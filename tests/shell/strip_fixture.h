// A strip in a plain parent window, its ticker stepped by a fake clock that
// jumps to each deadline at once, so a whole scroll runs in milliseconds and
// every step can be looked at while it waits. "Send" finds its briefing at
// once, on the test's thread, as the worker would.
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/scripted_dialogs.h"
#include "shell/strip_widget.h"
#include "testing/position_tessmet.h"
#include "testing/recording_frontend.h"

namespace vantrel::testing {

class FakeStepTimer final : public StepTimer {
 public:
  Clock::time_point Now() override { return now; }
  void CallAt(Clock::time_point deadline, std::function<void()> due) override {
    waits.push_back(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)
            .count());
    deadline_ = deadline;
    due_ = std::move(due);
  }

  // Makes the calls asked for, each at its time, until none is left: the
  // whole scroll. `on_wait` sees the strip as it is during each wait.
  void RunAll() {
    while (due_) {
      std::function<void()> due = std::exchange(due_, nullptr);
      if (deadline_ > now) now = deadline_;
      if (on_wait) on_wait(waits.size());
      due();
    }
  }

  Clock::time_point now{};
  std::vector<long> waits;  // milliseconds from the call to its deadline
  std::function<void(size_t count)> on_wait;

 private:
  Clock::time_point deadline_;
  std::function<void()> due_;
};

class RecordingPriority final : public ThreadPriority {
 public:
  explicit RecordingPriority(const FakeStepTimer& timer) : timer_(timer) {}
  void RaisePriority() override { calls.push_back({"raise", Waited()}); }
  void NormalPriority() override { calls.push_back({"normal", Waited()}); }

  struct Call {
    std::string what;
    size_t after_waits;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;

 private:
  size_t Waited() const { return timer_.waits.size(); }
  const FakeStepTimer& timer_;
};

class StripFixture : public ::testing::Test {
 protected:
  StripFixture() : priority_(timer_), strip_(&home_, dialogs_) {
    home_.resize(400, 300);
    stations_.entries = {{"KATL", 33.63, -84.43, "Atlanta", "GA", "US"},
                         {"EGLL", 51.47, -0.45, "London", "", "GB"}};
    strip_.SetKeypadCaptions();
    strip_.LayOut();
    StripEnvironment env{
        TickerSettings{[this] { return rate_; }, [this] { return optimize_; }},
        [this](std::string entry) {
          const std::optional<std::string> briefing = BriefingToSend(
              entry, SendSources{tessmet_, stations_, frontend_,
                                 [this](std::string_view id) {
                                   briefed_.emplace_back(id);
                                   if (brief_error_) {
                                     throw std::runtime_error(*brief_error_);
                                   }
                                   return "Briefing of " + std::string(id);
                                 }});
          if (briefing) strip_.ScrollTicker(*briefing);
        }};
    env.timer = &timer_;
    env.priority = &priority_;
    strip_.Connect(std::move(env));
  }

  // A whole scroll of the text.
  void Scroll(std::string_view text) {
    strip_.ScrollTicker(text);
    timer_.RunAll();
  }

  int TextWidth(const std::string& text) const {
    return QFontMetrics(strip_.Key(kEntryKey)->font())
        .horizontalAdvance(QString::fromStdString(text));
  }

  QWidget home_;
  ScriptedDialogs dialogs_;
  PositionTessmet tessmet_;
  StationList stations_;
  RecordingFrontend frontend_;
  FakeStepTimer timer_;
  RecordingPriority priority_;
  std::string rate_ = "4";
  int optimize_ = 1;
  std::vector<std::string> briefed_;
  std::optional<std::string> brief_error_;
  StripWidget strip_;
};

}  // namespace vantrel::testing
