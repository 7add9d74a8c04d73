#include "program/status_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using Clock = StatusLine::Clock;

constexpr const char* kDownloadError = "Error Downloading METAR File";
constexpr const char* kEngine = "Weather Engine Active";

TEST(WeightOfTest, TellsRoutineJobAndFailureTexts) {
  const struct {
    const char* text;
    StatusWeight weight;
  } cases[] = {
      {"Weather Engine Active", StatusWeight::kRoutine},
      {"Loading Weather.", StatusWeight::kRoutine},
      {"Switching stations", StatusWeight::kRoutine},
      {"KSEA's report is 26 hours old", StatusWeight::kRoutine},
      {"no newer reports", StatusWeight::kJob},
      {"Downloading METAR File", StatusWeight::kJob},
      {"Loaded 2600 stations.", StatusWeight::kJob},
      {"Processing 42 percent complete.", StatusWeight::kJob},
      {"Done Processing 26 stations.", StatusWeight::kJob},
      {"Downloaded 26 stations from http://127.0.0.1/a.txt at 20:31",
       StatusWeight::kJob},
      {"Ready...", StatusWeight::kJob},
      {"Error Downloading METAR File", StatusWeight::kFailure},
      {"The weather database tolmdb.mdb is damaged", StatusWeight::kFailure},
      {"No simulator position (the simulator is not running)",
       StatusWeight::kFailure},
      {"Weather Engine Active now", StatusWeight::kFailure},
      {"Loaded stations.", StatusWeight::kFailure},
      {"'s report is 26 hours old", StatusWeight::kFailure},
  };
  for (const auto& [text, weight] : cases) {
    EXPECT_EQ(WeightOf(text), weight) << text;
  }
}

// Two ticks of the tracking cycle inside the minute leave a failure in
// place; the first tick after the minute replaces it.
TEST(StatusLineTest, AFailureOutlastsTheTickForAMinute) {
  StatusLine line;
  const Clock::time_point start{};
  line.Offer("Downloading METAR File", {}, start);
  EXPECT_TRUE(line.Offer(kDownloadError, "HTTP 404", start + 1s));
  EXPECT_FALSE(line.Offer(kEngine, {}, start + 31s));
  EXPECT_FALSE(line.Offer("Loading Weather.", {}, start + 59s));
  EXPECT_EQ(line.Shown(start + 59s).text, kDownloadError);
  EXPECT_EQ(line.Shown(start + 59s).detail, "HTTP 404");
  EXPECT_TRUE(line.Offer(kEngine, {}, start + 61s + 1ms));
  EXPECT_EQ(line.Shown(start + 62s).text, kEngine);
  EXPECT_EQ(line.Shown(start + 62s).detail, "") << "the tip went with it";
}

// What the user asked for next, or another failure, replaces it at once.
TEST(StatusLineTest, AJobsTextOrAnotherFailureReplacesAFailure) {
  StatusLine line;
  const Clock::time_point start{};
  line.Offer(kDownloadError, "HTTP 404", start);
  EXPECT_TRUE(line.Offer("Loaded 100 stations.", {}, start + 1s));
  EXPECT_EQ(line.Shown(start + 1s).detail, "");
  line.Offer("The program folder is read-only", "EACCES", start + 2s);
  EXPECT_TRUE(line.Offer("No simulator position", {}, start + 3s));
  EXPECT_EQ(line.Shown(start + 3s).text, "No simulator position");
  EXPECT_EQ(line.Shown(start + 3s).detail, "");
}

// A detail told after its text belongs to that text and goes with it.
TEST(StatusLineTest, ADetailToldLaterGoesWithItsText) {
  StatusLine line;
  const Clock::time_point start{};
  line.Offer(kDownloadError, {}, start);
  EXPECT_EQ(line.Explain("HTTP 404"), kDownloadError);
  EXPECT_EQ(line.Shown(start).detail, "HTTP 404");
  line.Offer("Downloading METAR File", {}, start + 1s);
  EXPECT_EQ(line.Shown(start + 1s).detail, "");
}

// A command given after a failure answers it: the command's routine texts
// ("Loading Weather." of Use Last Weather) replace it.
TEST(StatusLineTest, ACommandAnswersAFailure) {
  StatusLine line;
  const Clock::time_point start{};
  line.Offer(kDownloadError, "HTTP 404", start);
  line.Answered();
  EXPECT_TRUE(line.Offer("Loading Weather.", {}, start + 1s));
  EXPECT_TRUE(line.Offer(kDownloadError, {}, start + 2s));
  EXPECT_FALSE(line.Offer(kEngine, {}, start + 3s)) << "a new failure stays";
}

// The same text again keeps its time (the minute is not renewed by a
// repeated reason) and takes the detail that came later.
TEST(StatusLineTest, TheSameTextAgainTakesItsDetail) {
  StatusLine line;
  const Clock::time_point start{};
  line.Offer(kDownloadError, {}, start);
  EXPECT_TRUE(line.Offer(kDownloadError, "HTTP 404", start + 10s));
  EXPECT_EQ(line.Shown(start + 10s).detail, "HTTP 404");
  EXPECT_FALSE(line.Offer(kDownloadError, {}, start + 20s));
  EXPECT_EQ(line.Shown(start + 20s).detail, "HTTP 404");
  EXPECT_TRUE(line.Offer(kEngine, {}, start + 60s));
}

// A refusal shows for its time; then the running job's text is back, as
// the job left it meanwhile.
TEST(StatusLineTest, TheRunningJobsTextComesBackAfterARefusal) {
  StatusLine line;
  const Clock::time_point start{};
  line.Offer("Downloading METAR File", {}, start);
  line.Refuse("A download is still running; the new load was not started.", {},
              start + 1s, 4s);
  EXPECT_EQ(line.Shown(start + 2s).text,
            "A download is still running; the new load was not started.");
  EXPECT_EQ(line.NextChange(start + 2s), start + 5s);
  line.Offer("Loaded 100 stations.", {}, start + 3s);
  EXPECT_EQ(line.Shown(start + 4s).text,
            "A download is still running; the new load was not started.");
  EXPECT_EQ(line.Shown(start + 5s).text, "Loaded 100 stations.");
  EXPECT_EQ(line.NextChange(start + 5s), std::nullopt);
}

// The job's end ends the refusal: its outcome is not hidden.
TEST(StatusLineTest, TheJobsEndEndsARefusal) {
  StatusLine line;
  const Clock::time_point start{};
  line.Refuse(kDownloadError, "a load was still running", start, 4s);
  line.Offer("Done Processing 26 stations.", {}, start + 1s);
  line.EndRefusal();
  EXPECT_EQ(line.Shown(start + 1s).text, "Done Processing 26 stations.");
  EXPECT_EQ(line.NextChange(start + 1s), std::nullopt);
}

}  // namespace
}  // namespace vantrel
