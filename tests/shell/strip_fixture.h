// A strip in a plain parent window, its ticker paced by a fake clock that
// jumps to each deadline at once, so a whole scroll runs in milliseconds and
// every step can be looked at while it waits.
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/scripted_dialogs.h"
#include "shell/strip_widget.h"
#include "testing/position_tessmet.h"
#include "testing/recording_frontend.h"

namespace vantrel::testing {

class FakePacer final : public Pacer {
 public:
  Clock::time_point Now() override { return now; }
  void WaitUntil(Clock::time_point deadline) override {
    waits.push_back(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)
            .count());
    if (deadline > now) now = deadline;
    if (on_wait) on_wait(waits.size());
  }

  Clock::time_point now{};
  std::vector<long> waits;  // milliseconds from the call to its deadline
  std::function<void(size_t count)> on_wait;
};

class RecordingPriority final : public ThreadPriority {
 public:
  explicit RecordingPriority(const FakePacer& pacer) : pacer_(pacer) {}
  void RaisePriority() override { calls.push_back({"raise", Waited()}); }
  void NormalPriority() override { calls.push_back({"normal", Waited()}); }

  struct Call {
    std::string what;
    size_t after_waits;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;

 private:
  size_t Waited() const { return pacer_.waits.size(); }
  const FakePacer& pacer_;
};

class StripFixture : public ::testing::Test {
 protected:
  StripFixture() : priority_(pacer_), strip_(&home_, dialogs_) {
    home_.resize(400, 300);
    stations_.entries = {{"KATL", 33.63, -84.43, "Atlanta", "GA", "US"},
                         {"EGLL", 51.47, -0.45, "London", "", "GB"}};
    strip_.SetKeypadCaptions();
    strip_.LayOut();
    strip_.Connect(StripEnvironment{
        TickerSettings{[this] { return rate_; }, [this] { return optimize_; }},
        tessmet_, stations_, frontend_,
        [this](std::string_view id) {
          briefed_.emplace_back(id);
          if (brief_error_) throw std::runtime_error(*brief_error_);
          return "Briefing of " + std::string(id);
        },
        &pacer_, &priority_});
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
  FakePacer pacer_;
  RecordingPriority priority_;
  std::string rate_ = "4";
  int optimize_ = 1;
  std::vector<std::string> briefed_;
  std::optional<std::string> brief_error_;
  StripWidget strip_;
};

}  // namespace vantrel::testing
