#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "call_log.h"
#include "log_follower.h"
#include "position_file.h"
#include "testing/test_folder.h"

namespace vantrel::standin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void Append(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

TEST(LogFollowerTest, HandsOutOnlyCompletedLines) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  const std::filesystem::path log = folder / kCallLogFileName;
  LogFollower follower(log);
  EXPECT_THAT(follower.NewLines(), IsEmpty());  // no file yet

  Append(log, "upd_visib 20\nupd_RainSnow 1");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 20"));
  EXPECT_THAT(follower.NewLines(), IsEmpty());
  Append(log, " 2\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_RainSnow 1 2"));

  // A new, shorter log is read from its start.
  std::filesystem::remove(log);
  Append(log, "upd_visib 3\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 3"));
  EXPECT_TRUE(follower.restarted());
}

// A log removed and written anew between two looks can already be as long as
// the old one, or longer: its lines are still read from its start.
TEST(LogFollowerTest, ReplacedLogIsReadFromItsStartWhateverItsLength) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  const std::filesystem::path log = folder / kCallLogFileName;
  LogFollower follower(log);
  Append(log, "upd_visib 20\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 20"));

  std::filesystem::remove(log);
  Append(log, "upd_visib 30\nupd_visib 4\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 30", "upd_visib 4"));
  EXPECT_TRUE(follower.restarted());

  std::filesystem::remove(log);
  Append(log, "upd_visib 50\nupd_visib 6\n");  // the same length
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 50", "upd_visib 6"));
  EXPECT_TRUE(follower.restarted());

  Append(log, "upd_visib 7\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 7"));
  EXPECT_FALSE(follower.restarted());
}

// Two logs of the same length ending in the same line: only the file itself
// tells them apart, whether the new one was written after the old one was
// removed or written beside it and renamed over it.
TEST(LogFollowerTest, ReplacedLogIsReadEvenWhenItEndsLikeTheOldOne) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path log = scratch / kCallLogFileName;
  const std::filesystem::path beside = scratch / "tessmet.log.new";
  LogFollower follower(log);
  Append(log, "upd_visib 20\nupd_RainSnow 0 0\n");
  EXPECT_THAT(follower.NewLines(),
              ElementsAre("upd_visib 20", "upd_RainSnow 0 0"));

  std::filesystem::remove(log);
  Append(log, "upd_visib 30\nupd_RainSnow 0 0\n");
  EXPECT_THAT(follower.NewLines(),
              ElementsAre("upd_visib 30", "upd_RainSnow 0 0"));
  EXPECT_TRUE(follower.restarted());

  Append(beside, "upd_visib 40\nupd_RainSnow 0 0\n");
  std::filesystem::rename(beside, log);
  EXPECT_THAT(follower.NewLines(),
              ElementsAre("upd_visib 40", "upd_RainSnow 0 0"));
  EXPECT_TRUE(follower.restarted());
}

// Emptied or written anew in place, the log is still the same file: what it
// holds tells.
TEST(LogFollowerTest, LogRewrittenInPlaceIsReadFromItsStart) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path log = scratch / kCallLogFileName;
  LogFollower follower(log);
  Append(log, "upd_visib 20\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 20"));

  std::ofstream(log, std::ios::binary | std::ios::trunc) << "upd_visib 3\n";
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 3"));
  EXPECT_TRUE(follower.restarted());

  std::ofstream(log, std::ios::binary | std::ios::trunc);
  EXPECT_THAT(follower.NewLines(), IsEmpty());
  EXPECT_TRUE(follower.restarted());
  Append(log, "upd_visib 4\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 4"));
  EXPECT_FALSE(follower.restarted());
}

TEST(CallLogTest, AppendedLinesParseBackToTheirValues) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  ASSERT_TRUE(AppendCall(folder, "upd_visib 0.0625"));
  ASSERT_TRUE(AppendCall(folder, "upd_temps -5 1013.21"));
  LogFollower follower(folder / kCallLogFileName);
  const std::vector<std::string> lines = follower.NewLines();
  ASSERT_EQ(lines.size(), 2u);
  const std::optional<LoggedCall> call = ParseCall(lines[1]);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->name, "upd_temps");
  EXPECT_THAT(call->args, ElementsAre(-5, 1013.21));
  for (const char* bad :
       {"", " 1", "upd_visib ", "upd_visib 1  2", "upd_visib x"}) {
    EXPECT_FALSE(ParseCall(bad).has_value()) << bad;
  }
}

TEST(PositionFileTest, WrittenPositionReadsBackExactly) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  const AircraftPosition position{47.449888888888886, -122.31177777777778,
                                  433.5};
  ASSERT_TRUE(WritePosition(folder, position));
  const std::optional<AircraftPosition> read = ReadPosition(folder);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->latitude, position.latitude);
  EXPECT_EQ(read->longitude, position.longitude);
  EXPECT_EQ(read->altitude, position.altitude);
  EXPECT_FALSE(std::filesystem::exists(folder / "fs98sim.pos.new"));
}

}  // namespace
}  // namespace vantrel::standin
