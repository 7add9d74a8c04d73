#include "program/ticker.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "shell/strip_fixture.h"

namespace vantrel {
namespace {

using testing::RecordingPriority;
using testing::StripFixture;

// What the strip looked like while the ticker waited for its next step.
struct Frame {
  long wait;
  int box_left;
  int box_width;
  QString on_black_area;
  QString on_box;
  bool entry_visible;
  bool busy;
};

class TickerTest : public StripFixture {
 protected:
  TickerTest() {
    timer_.on_wait = [this](size_t) {
      frames_.push_back(
          {timer_.waits.back(), strip_.ScrollBox()->x(),
           strip_.ScrollBox()->width(), strip_.BlackArea()->printed(),
           strip_.ScrollBox()->printed(),
           strip_.Key(kEntryKey)->isVisibleTo(&strip_), strip_.TickerBusy()});
    };
  }

  void ExpectIdle() {
    EXPECT_FALSE(strip_.TickerBusy());
    EXPECT_EQ(strip_.ScrollBox()->x(), 0);
    EXPECT_TRUE(strip_.Key(kEntryKey)->isVisibleTo(&strip_));
    EXPECT_EQ(strip_.Key(kEntryKey)->text(), "");
    EXPECT_EQ(strip_.entry(), "");
    EXPECT_EQ(strip_.BlackArea()->printed(), "");
    EXPECT_EQ(strip_.ScrollBox()->printed(), "");
  }

  std::vector<Frame> frames_;
};

TEST_F(TickerTest, WaitsTwoSecondsThenMovesOnePixelPerStepUntilOutOfView) {
  const std::string text = "KATL wind 270 at 10 knots";
  const int w = TextWidth(text);
  ASSERT_GT(w, 0);
  Scroll(text);

  ASSERT_EQ(frames_.size(), static_cast<size_t>(1 + 244 + w));
  const Frame& waiting = frames_.front();
  EXPECT_EQ(waiting.wait, 2000);
  EXPECT_EQ(waiting.on_black_area, "Aquiring Weather Data...");
  EXPECT_EQ(waiting.box_left, 232 + 10);
  EXPECT_EQ(waiting.box_width, w);
  EXPECT_TRUE(waiting.busy);

  for (size_t i = 1; i < frames_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames_[i].wait, 4);
    EXPECT_EQ(frames_[i].box_left, 242 - static_cast<int>(i - 1));
    EXPECT_EQ(frames_[i].on_black_area, "");
    EXPECT_EQ(frames_[i].on_box, QString::fromStdString(text));
    EXPECT_FALSE(frames_[i].entry_visible);
    EXPECT_TRUE(frames_[i].busy);
  }
  EXPECT_EQ(frames_.back().box_left, -w - 1);
  ExpectIdle();
}

// The scroll is an animation: the call returns at once, the window serves
// its events between the steps, and the strip says when it is idle again.
TEST_F(TickerTest, AScrollReturnsAtOnceAndSaysWhenItHasEnded) {
  QSignalSpy ended(&strip_, &StripWidget::ScrollEnded);
  strip_.ScrollTicker("KATL");
  EXPECT_TRUE(strip_.TickerBusy());
  EXPECT_EQ(strip_.BlackArea()->printed(), "Aquiring Weather Data...");
  EXPECT_EQ(timer_.waits, std::vector<long>{2000});
  EXPECT_EQ(ended.count(), 0);
  timer_.RunAll();
  EXPECT_EQ(ended.count(), 1);
  ExpectIdle();
}

// A scroll stopped (its strip has gone from view) leaves the strip idle at
// once, in the waiting time or among the steps: the priority back to
// normal, the end told once, and the step that was due does nothing.
TEST_F(TickerTest, AStoppedScrollEndsAtOnce) {
  for (const size_t stop_after_waits : {size_t{1}, size_t{40}}) {
    SCOPED_TRACE(stop_after_waits);
    priority_.calls.clear();
    int ended = 0;
    Ticker ticker(
        strip_, timer_, priority_,
        TickerSettings{[] { return std::string("4"); }, [] { return 1; }},
        [&] { ++ended; });
    timer_.on_wait = [&](size_t count) {
      if (count == stop_after_waits) ticker.Stop();
    };
    ticker.ScrollTicker("KATL wind 270 at 10 knots");
    timer_.RunAll();
    EXPECT_EQ(timer_.waits.size(), stop_after_waits);
    EXPECT_FALSE(ticker.TickerBusy());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(priority_.calls,
              (std::vector<RecordingPriority::Call>{
                  {"raise", 0}, {"normal", stop_after_waits}}));
    ExpectIdle();
    ticker.Stop();  // nothing runs: nothing happens
    EXPECT_EQ(ended, 1);
    timer_.waits.clear();
  }
}

TEST_F(TickerTest, EmptyTextStillShowsTheWaitingText) {
  Scroll("");
  ASSERT_EQ(frames_.size(), 1u + 244u);
  EXPECT_EQ(frames_.front().on_black_area, "Aquiring Weather Data...");
  EXPECT_EQ(frames_.front().wait, 2000);
  EXPECT_EQ(frames_.back().box_left, -1);
  ExpectIdle();
}

TEST_F(TickerTest, OptimizeRaisesPriorityForTheWholeScroll) {
  struct Case {
    int optimize_at_start;
    int optimize_at_end;
    std::vector<RecordingPriority::Call> calls;
  };
  const size_t steps = 1 + 244;  // an empty text
  const Case cases[] = {
      {1, 1, {{"raise", 0}, {"normal", steps}}},
      {0, 0, {}},
      {2, 2, {}},  // a grey check box is not "on"
      // The box is read again at the end: normal, though never raised.
      {0, 1, {{"normal", steps}}},
      {1, 0, {{"raise", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.optimize_at_start * 10 + c.optimize_at_end);
    priority_.calls.clear();
    timer_.waits.clear();
    optimize_ = c.optimize_at_start;
    timer_.on_wait = [&](size_t count) {
      if (count == steps) optimize_ = c.optimize_at_end;
    };
    Scroll("");
    EXPECT_EQ(priority_.calls, c.calls);
  }
}

TEST_F(TickerTest, RateComesFromTheBoxOrItsLastValidValue) {
  struct Case {
    const char* box;
    long step;
  };
  // In order: each case starts from what the previous ones left.
  const Case cases[] = {{"", 4},  {"25", 4}, {"7", 7},   {"", 7},
                        {"0", 7}, {"x", 7},  {"20", 20}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    rate_ = c.box;
    frames_.clear();
    Scroll("");
    ASSERT_GT(frames_.size(), 1u);
    EXPECT_EQ(frames_[1].wait, c.step);
    EXPECT_EQ(frames_.back().wait, c.step);
  }
}

TEST(ScrollRateTest, AcceptsWholeNumbersFromOneToTwenty) {
  struct Case {
    const char* text;
    int rate;
  };
  const Case cases[] = {{"1", 1},   {"20", 20}, {"21", 20}, {"-3", 20},
                        {"5 ", 20}, {" 5", 20}, {"12", 12}, {"", 12}};
  ScrollRate rate;
  EXPECT_EQ(rate.Read("abc"), ScrollRate::kFirst);
  for (const Case& c : cases) {
    EXPECT_EQ(rate.Read(c.text), c.rate) << '"' << c.text << '"';
  }
}

TEST_F(TickerTest, NewerTextTakesOverTheRunningScrollWithoutNesting) {
  const std::string first = "The first briefing, long enough";
  const std::string second = "KATL";
  int depth = 0;
  int deepest = 0;
  size_t handed_over_at = 0;
  timer_.on_wait = [&](size_t count) {
    frames_.push_back(
        {timer_.waits.back(), strip_.ScrollBox()->x(),
         strip_.ScrollBox()->width(), strip_.BlackArea()->printed(),
         strip_.ScrollBox()->printed(), false, strip_.TickerBusy()});
    // Presses served during the waits: several at once, the last one wins.
    if (count == 10 || count == 11) {
      ++depth;
      deepest = std::max(deepest, depth);
      strip_.ScrollTicker(count == 10 ? "dropped" : second);
      handed_over_at = count;
      --depth;
    }
  };
  Scroll(first);

  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(handed_over_at, 11u);
  // Eleven waits of the first scroll, then the second from the start.
  const int w = TextWidth(second);
  ASSERT_EQ(frames_.size(), static_cast<size_t>(11 + 1 + 244 + w));
  const Frame& restart = frames_[11];
  EXPECT_EQ(restart.wait, 2000);
  EXPECT_EQ(restart.on_black_area, "Aquiring Weather Data...");
  EXPECT_EQ(restart.box_left, 242);
  EXPECT_EQ(restart.box_width, w);
  EXPECT_EQ(frames_[12].on_box, QString::fromStdString(second));
  EXPECT_EQ(frames_.back().box_left, -w - 1);
  for (const Frame& frame : frames_) EXPECT_TRUE(frame.busy);
  EXPECT_EQ(priority_.calls, (std::vector<RecordingPriority::Call>{
                                 {"raise", 0}, {"normal", frames_.size()}}));
  ExpectIdle();
}

TEST_F(TickerTest, LateStepsCatchUpALittleAndRestartWhenFarBehind) {
  struct Case {
    int late_ms;
    std::vector<long> next_waits;  // from the step after the late one
  };
  const Case cases[] = {
      {10, {-6, -2, 2, 4}},  // the schedule holds: two steps at once
      {50, {0, 4, 4, 4}},    // too far behind: a new schedule from now
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.late_ms);
    timer_.waits.clear();
    timer_.on_wait = [&](size_t count) {
      if (count == 5) timer_.now += std::chrono::milliseconds(c.late_ms);
    };
    Scroll("");
    ASSERT_GT(timer_.waits.size(), 9u);
    EXPECT_EQ(
        std::vector<long>(timer_.waits.begin() + 5, timer_.waits.begin() + 9),
        c.next_waits);
  }
}

}  // namespace
}  // namespace vantrel
