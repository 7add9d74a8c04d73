/*
 * Checks how weather calls are judged against the expected ones: HeldWeather reads the calls from
 * a log, Judge compares such a set with the expected calls, and Tally sums up judgements by second
 * and station. Each part is tested alone, on input made by hand.
 */
#include "flight_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/test_folder.h"

namespace vantrel::e2e {
namespace {

const std::vector<std::string> kExpected = {"upd_temps 83 50 1019",
                                            "upd_visib 30", "upd_wind0 10 5"};

struct JudgeCase {
  const char* what;
  std::map<std::string, std::string> held;
  Verdict verdict;
};

// Calls beyond the expected ones do not count. A missing call outweighs a wrong one: "one never
// sent" also holds a wrong upd_visib.
TEST(JudgeTest, RightOnlyWhenEveryExpectedCallIsHeld) {
  const JudgeCase cases[] = {
      {"all held",
       {{"upd_temps", "upd_temps 83 50 1019"},
        {"upd_visib", "upd_visib 30"},
        {"upd_wind0", "upd_wind0 10 5"}},
       Verdict::kRight},
      {"more held than expected",
       {{"upd_temps", "upd_temps 83 50 1019"},
        {"upd_visib", "upd_visib 30"},
        {"upd_wind0", "upd_wind0 10 5"},
        {"upd_cloud2", "upd_cloud2 0 0"}},
       Verdict::kRight},
      {"one of another station",
       {{"upd_temps", "upd_temps 83 50 1019"},
        {"upd_visib", "upd_visib 10"},
        {"upd_wind0", "upd_wind0 10 5"}},
       Verdict::kWrong},
      {"one never sent",
       {{"upd_temps", "upd_temps 83 50 1019"}, {"upd_visib", "upd_visib 10"}},
       Verdict::kMissing},
      {"nothing sent", {}, Verdict::kMissing},
  };
  for (const JudgeCase& c : cases) {
    EXPECT_EQ(Judge(c.held, kExpected).verdict, c.verdict) << c.what;
  }
}

TEST(JudgeTest, TellsTheFirstCallThatDiffers) {
  const Judgement judgement = Judge({{"upd_temps", "upd_temps 83 50 1019"},
                                     {"upd_visib", "upd_visib 10"},
                                     {"upd_wind0", "upd_wind0 20 5"}},
                                    kExpected);
  // upd_wind0 differs too, but only the first difference is told.
  EXPECT_EQ(judgement.difference,
            "holds \"upd_visib 10\", not \"upd_visib 30\"");
}

TEST(TallyTest, RunsOfOneVerdictAndStationMakeOneStretch) {
  Tally tally;
  const Judgement wrong{Verdict::kWrong, "first"};
  tally.Add(10, wrong, "EGKK");
  tally.Add(11, {Verdict::kWrong, "second"}, "EGKK");
  tally.Add(12, wrong, "EGKB");                        // another station
  tally.Add(14, wrong, "EGKB");                        // a second between
  tally.Add(15, {Verdict::kMissing, "none"}, "EGKB");  // another verdict
  tally.Add(16, {}, "EGKB");
  // Seconds 10 and 11 join and keep the first difference; 12, 14 and 15 each start anew, and the
  // right second 16 adds none. Count goes by seconds, not stretches: 2 + 1 + 1 are wrong.
  ASSERT_EQ(tally.stretches().size(), 4u);
  EXPECT_EQ(tally.stretches()[0].from, 10);
  EXPECT_EQ(tally.stretches()[0].seconds, 2);
  EXPECT_EQ(tally.stretches()[0].difference, "first");
  EXPECT_EQ(tally.stretches()[1].station, "EGKB");
  EXPECT_EQ(tally.stretches()[2].from, 14);
  EXPECT_EQ(tally.Count(Verdict::kWrong), 4);
  EXPECT_EQ(tally.Count(Verdict::kMissing), 1);
  EXPECT_EQ(tally.right(), 1);
}

TEST(HeldWeatherTest, HoldsTheLastCallOfEachNameUntilTheLogBeginsAnew) {
  testing::TestFolder folder;
  const std::filesystem::path log = folder.path() / "tessmet.log";
  // The temporary stream closes at the end of the statement, so the lines are in the file before
  // Now reads it.
  std::ofstream(log, std::ios::app) << "upd_visib 30\nupd_temps 1 2\n";
  HeldWeather held(log);
  EXPECT_EQ(held.Now().at("upd_visib"), "upd_visib 30");
  std::ofstream(log, std::ios::app) << "upd_visib 10\nupd_wind0 4";
  EXPECT_EQ(held.Now().at("upd_visib"), "upd_visib 10");
  // A line still being written is not held yet.
  EXPECT_EQ(held.Now().count("upd_wind0"), 0u);

  // The new log has 13 bytes where the old one had 51, so reading on from the old position would
  // find nothing; the calls held from the old log must go as well.
  std::filesystem::remove(log);
  std::ofstream(log) << "upd_cloud1 5\n";
  const std::map<std::string, std::string> now = held.Now();
  EXPECT_EQ(now.size(), 1u);
  EXPECT_EQ(now.at("upd_cloud1"), "upd_cloud1 5");
}

}  // namespace
}  // namespace vantrel::e2e
