/*
 * Drives the download schedule minute by minute without a clock: a CountMinute call stands for one
 * tick and says whether a fetch is due. ActivateSchedule fills a DownloadState and a separate
 * interval, then FetchTicks counts ticks on them and leaves the count in the state for whatever
 * comes next. The tests check what switching off, resetting, a refused fetch and a bad interval do
 * to that count.
 */
#include "download/schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

// The ticks (1-based) at which the schedule asked for a fetch.
std::vector<int> FetchTicks(DownloadState& state, int16_t interval, int ticks) {
  // Ticks are numbered from 1 in each call, but the count in `state` carries over, so the first
  // fetch can come before a whole interval of this call's ticks.
  std::vector<int> fetches;
  for (int tick = 1; tick <= ticks; ++tick) {
    if (CountMinute(state, interval)) fetches.push_back(tick);
  }
  return fetches;
}

TEST(ScheduleTest, FetchesAtEachIntervalThTickAfterActivation) {
  DownloadState state;
  int16_t interval = 30;
  ActivateSchedule(state, 2, "15", interval);
  EXPECT_EQ(interval, 15);
  EXPECT_EQ(state.SelectedLink, 2);
  EXPECT_TRUE(state.AutoDownload);
  // The count returns to 0 at ticks 15, 30 and 45, so tick 46 leaves it at 1.
  EXPECT_EQ(FetchTicks(state, interval, 46), (std::vector<int>{15, 30, 45}));
  EXPECT_EQ(state.MinuteCounter, 1);
}

TEST(ScheduleTest, NothingIsCountedWhileOff) {
  DownloadState state;
  EXPECT_TRUE(FetchTicks(state, 15, 100).empty());
  EXPECT_EQ(state.MinuteCounter, 0);
  int16_t interval = 15;
  ActivateSchedule(state, 0, "15", interval);
  FetchTicks(state, interval, 7);
  DeactivateSchedule(state);
  EXPECT_FALSE(state.AutoDownload);
  EXPECT_EQ(state.MinuteCounter, 0);
  EXPECT_TRUE(FetchTicks(state, interval, 100).empty());
}

TEST(ScheduleTest, ResetPutsTheNextFetchAWholeIntervalLater) {
  DownloadState state;
  int16_t interval = 15;
  ActivateSchedule(state, 0, "15", interval);
  // Ten of 15 minutes are counted; without the reset the next fetch would come at tick 5.
  EXPECT_TRUE(FetchTicks(state, interval, 10).empty());
  ResetMinuteCounter(state);
  EXPECT_EQ(FetchTicks(state, interval, 15), std::vector<int>{15});
  EXPECT_TRUE(state.AutoDownload);
}

// A fetch refused at its tick is tried again at the next one, then the
// schedule goes on a whole interval from that fetch.
TEST(ScheduleTest, ARefusedFetchIsTriedAgainAtTheNextTick) {
  DownloadState state;
  int16_t interval = 15;
  ActivateSchedule(state, 0, "15", interval);
  EXPECT_EQ(FetchTicks(state, interval, 15), std::vector<int>{15});
  KeepCountOfRefusedFetch(state, interval);
  // Tick 1 is the retry; the count then starts from 0, and 15 more ticks lead to 16.
  EXPECT_EQ(FetchTicks(state, interval, 16), (std::vector<int>{1, 16}));

  DeactivateSchedule(state);
  KeepCountOfRefusedFetch(state, interval);
  EXPECT_EQ(state.MinuteCounter, 0) << "the schedule was switched off";
}

TEST(ScheduleTest, ActivatingAgainRestartsTheCount) {
  DownloadState state;
  int16_t interval = 15;
  ActivateSchedule(state, 0, "15", interval);
  FetchTicks(state, interval, 12);
  ActivateSchedule(state, 1, "20", interval);
  EXPECT_EQ(FetchTicks(state, interval, 20), std::vector<int>{20});
}

// An interval of 0 would fetch at every tick: it, and every other value
// outside 15 to 90, is never scheduled, also when it is the saved one.
TEST(ScheduleTest, AnIntervalOutsideTheRangeIsNeverScheduled) {
  // Text that is no number falls back on `saved`, which is judged in its turn: "x" with 0 saved is
  // refused. A number out of range is refused even though the saved 30 would do.
  const struct {
    int16_t saved;
    const char* text;
    const char* problem;
  } cases[] = {
      {30, "0", "Only enter values from 15 to 90"},
      {30, "14", "Only enter values from 15 to 90"},
      {30, "91", "Only enter values from 15 to 90"},
      {0, "", "Please enter a value!"},
      {0, "x", "Only enter values from 15 to 90"},
  };
  for (const auto& c : cases) {
    DownloadState state;
    state.MinuteCounter = 4;
    int16_t interval = c.saved;
    EXPECT_EQ(ActivateSchedule(state, 2, c.text, interval).value_or("(none)"),
              c.problem)
        << c.text;
    EXPECT_FALSE(state.AutoDownload) << c.text;
    EXPECT_EQ(state.SelectedLink, -1);
    EXPECT_EQ(state.MinuteCounter, 4);
    EXPECT_EQ(interval, c.saved);
    EXPECT_TRUE(FetchTicks(state, interval, 100).empty());
  }
}

TEST(ScheduleTest, TheCountNeverPassesTheLargest16BitValue) {
  DownloadState state;
  // Set by hand, since ActivateSchedule takes no interval above 90. Counting from 32765 gives
  // 32766, then 32767, which reaches the interval, so the count goes back to 0 before it could
  // leave the int16_t range.
  state.AutoDownload = true;
  state.MinuteCounter = 32765;
  EXPECT_FALSE(CountMinute(state, 32767));
  EXPECT_EQ(state.MinuteCounter, 32766);
  EXPECT_TRUE(CountMinute(state, 32767)) << "at the top, not wrapped";
  EXPECT_EQ(state.MinuteCounter, 0);
}

// "-5" and "99999" count as no number here, unlike "91", so the saved 45 is scheduled.
TEST(ScheduleTest, AnIntervalBoxThatIsNoNumberKeepsTheInterval) {
  for (const char* text : {"", "x", "1x", "-5", "99999"}) {
    DownloadState state;
    int16_t interval = 45;
    ActivateSchedule(state, 3, text, interval);
    EXPECT_EQ(interval, 45) << '"' << text << '"';
    EXPECT_TRUE(state.AutoDownload);
  }
}

// IntervalProblem judges the text alone, with no saved interval to fall back on; both bounds are
// accepted.
TEST(ScheduleTest, IntervalBoxChecks) {
  const struct {
    const char* text;
    const char* problem;  // nullptr: accepted
  } cases[] = {
      {"", "Please enter a value!"},
      {"14", "Only enter values from 15 to 90"},
      {"15", nullptr},
      {"90", nullptr},
      {"91", "Only enter values from 15 to 90"},
      {"0", "Only enter values from 15 to 90"},
      {"05", "Only enter values from 15 to 90"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> problem = IntervalProblem(c.text);
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem.has_value()) << c.text;
    } else {
      EXPECT_EQ(problem.value_or("(none)"), c.problem) << c.text;
    }
  }
}

}  // namespace
}  // namespace vantrel
