#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "call_log.h"
#include "log_follower.h"
#include "position_file.h"
#include "position_writer.h"
#include "testing/fifo_guard.h"
#include "testing/test_folder.h"

namespace vantrel::standin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Creates the file when it is missing and otherwise adds to the same file, so a follower sees the
// log grow and not a new one.
void Append(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Sorted because a directory is listed in no fixed order. The tests use it to notice scratch files
// left beside the real one.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The id that ends a line written by WritePosition in these tests, since they call it from this
// very process.
std::string Pid() { return std::to_string(::getpid()); }

// Follows links. A failure is reported with the path but does not end the test.
struct stat Stat(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(LogFollowerTest, HandsOutOnlyCompletedLines) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  const std::filesystem::path log = folder / kCallLogFileName;
  // The follower is made before its log exists: a missing file gives no lines and is no error.
  LogFollower follower(log);
  EXPECT_THAT(follower.NewLines(), IsEmpty());  // no file yet

  // The second line has no newline yet and must be held back, as its writer may be in the middle
  // of it. Once the rest arrives the line comes out whole, not just its tail.
  Append(log, "upd_visib 20\nupd_RainSnow 1");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 20"));
  EXPECT_THAT(follower.NewLines(), IsEmpty());
  Append(log, " 2\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_RainSnow 1 2"));

  // A new, shorter log is read from its start.
  std::filesystem::remove(log);
  // The old log had 30 bytes and this one has 12, so the old reading place lies beyond its end.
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
  // 13 bytes were read from the old log and the new one has 25. Going on from byte 13 would hand
  // out only "upd_visib 4" and lose the first line.
  Append(log, "upd_visib 30\nupd_visib 4\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 30", "upd_visib 4"));
  EXPECT_TRUE(follower.restarted());

  std::filesystem::remove(log);
  // Again 25 bytes, so a follower that compared lengths alone would find nothing new.
  Append(log, "upd_visib 50\nupd_visib 6\n");  // the same length
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 50", "upd_visib 6"));
  EXPECT_TRUE(follower.restarted());

  Append(log, "upd_visib 7\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 7"));
  // The flag does not stick: a look that merely goes on in the same file clears it.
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
  // Each log in this test has 30 bytes, and the last 17 are the same line, so neither the length
  // nor the text before the reading place at the end of the log shows a change.
  Append(log, "upd_visib 20\nupd_RainSnow 0 0\n");
  EXPECT_THAT(follower.NewLines(),
              ElementsAre("upd_visib 20", "upd_RainSnow 0 0"));

  // Once the old file is gone, a file system may give its inode number to the next one, so an
  // equal number does not prove that the file is the same.
  std::filesystem::remove(log);
  Append(log, "upd_visib 30\nupd_RainSnow 0 0\n");
  EXPECT_THAT(follower.NewLines(),
              ElementsAre("upd_visib 30", "upd_RainSnow 0 0"));
  EXPECT_TRUE(follower.restarted());

  // Here both files exist at once until the rename, so their inode numbers do differ.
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

  // Truncating keeps the inode. What gives the change away is the size, 12 bytes where 13 had been
  // read.
  std::ofstream(log, std::ios::binary | std::ios::trunc) << "upd_visib 3\n";
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 3"));
  EXPECT_TRUE(follower.restarted());

  // Opening with trunc and closing at once leaves an empty file. That counts as a restart although
  // there is no line to hand out.
  std::ofstream(log, std::ios::binary | std::ios::trunc);
  EXPECT_THAT(follower.NewLines(), IsEmpty());
  EXPECT_TRUE(follower.restarted());
  Append(log, "upd_visib 4\n");
  EXPECT_THAT(follower.NewLines(), ElementsAre("upd_visib 4"));
  // The restart was already told by the look at the empty file, so the line that follows is
  // ordinary growth from byte 0.
  EXPECT_FALSE(follower.restarted());
}

TEST(CallLogTest, AppendedLinesParseBackToTheirValues) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  // The line is passed without a newline. AppendCall has to end it, or the follower would hold it
  // back.
  ASSERT_TRUE(AppendCall(folder, "upd_visib 0.0625"));
  ASSERT_TRUE(AppendCall(folder, "upd_temps -5 1013.21"));
  LogFollower follower(folder / kCallLogFileName);
  const std::vector<std::string> lines = follower.NewLines();
  ASSERT_EQ(lines.size(), 2u);
  const std::optional<LoggedCall> call = ParseCall(lines[1]);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->name, "upd_temps");
  EXPECT_THAT(call->args, ElementsAre(-5, 1013.21));
  // A name must come first, and exactly one space stands before each number: a trailing or doubled
  // space makes an empty argument, which is refused like a word.
  for (const char* bad :
       {"", " 1", "upd_visib ", "upd_visib 1  2", "upd_visib x"}) {
    EXPECT_FALSE(ParseCall(bad).has_value()) << bad;
  }
}

TEST(PositionFileTest, WrittenPositionReadsBackExactly) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  // The values are compared exactly below, so the text must carry enough digits, up to 17 for a
  // double, to give back the same bits.
  const AircraftPosition position{47.449888888888886, -122.31177777777778,
                                  433.5};
  ASSERT_TRUE(WritePosition(folder, position).ok());
  const std::optional<PublishedPosition> read = ReadPublishedPosition(folder);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->position.latitude, position.latitude);
  EXPECT_EQ(read->position.longitude, position.longitude);
  EXPECT_EQ(read->position.altitude, position.altitude);
  EXPECT_EQ(read->writer, ::getpid()) << "the simulator that wrote it";
  // Nothing is left beside it.
  EXPECT_THAT(Names(folder), ElementsAre("fs98sim.pos"));
}

// The file is replaced by renaming a new file over it, keeping the old one's
// permissions; a position it already holds leaves it alone.
TEST(PositionFileTest, ReplacesTheFileWithItsModeOnlyWhenThePositionChanged) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path file = scratch / kPositionFileName;
  ASSERT_TRUE(WritePosition(scratch.path(), {51.4775, -0.4614, 2000}).ok());
  // A mode that a new file would not usually get, so the check after the replacement shows that it
  // was copied from the old file.
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  const struct stat first = Stat(file);

  ASSERT_TRUE(WritePosition(scratch.path(), {51.4775, -0.4614, 2000}).ok());
  EXPECT_EQ(Stat(file).st_ino, first.st_ino);

  ASSERT_TRUE(WritePosition(scratch.path(), {51.4775, -0.4614, 2500}).ok());
  const struct stat second = Stat(file);
  // The new file is written while the old one still holds the name, so the two cannot share an
  // inode number.
  EXPECT_NE(second.st_ino, first.st_ino);
  EXPECT_EQ(second.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadPosition(scratch.path())->altitude, 2500);
  EXPECT_THAT(Names(scratch.path()), ElementsAre("fs98sim.pos"));
}

// A scratch name that an older simulator, or a second one, may be writing
// is never used.
TEST(PositionFileTest, LeavesAFileUnderTheOldFixedScratchNameAlone) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path stale = scratch / "fs98sim.pos.new";
  std::ofstream(stale, std::ios::binary) << "another writer's line\n";
  ASSERT_TRUE(WritePosition(scratch.path(), {10, 20, 30}).ok());
  EXPECT_EQ(Read(stale), "another writer's line\n");
  EXPECT_EQ(Read(scratch / kPositionFileName), "10 20 30 " + Pid() + "\n");
}

TEST(PositionFileTest, ALinkStaysALinkAndTheFileItPointsToIsReplaced) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path elsewhere = scratch / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::filesystem::path real = elsewhere / "position";
  // Another position and another writer than the ones written below, so the file cannot pass for
  // already up to date.
  std::ofstream(real, std::ios::binary) << "0 0 0 1\n";
  const std::filesystem::path sim = scratch / "sim";
  std::filesystem::create_directory(sim);
  std::filesystem::create_symlink(real, sim / kPositionFileName);

  // Renaming over the link's own name would turn it into a plain file and leave the target old.
  // The new file has to replace the target, and no scratch file may stay in either folder.
  ASSERT_TRUE(WritePosition(sim, {1, 2, 3}).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(sim / kPositionFileName));
  EXPECT_EQ(Read(real), "1 2 3 " + Pid() + "\n");
  EXPECT_THAT(Names(sim), ElementsAre("fs98sim.pos"));
  EXPECT_THAT(Names(elsewhere), ElementsAre("position"));
}

// A line without the writer's process id (as older simulators wrote it) is
// still where a new simulator starts, but no running simulator stands behind
// it; nor does one whose writer has ended.
TEST(PositionFileTest, APositionIsLiveOnlyWhileItsWriterRuns) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path file = scratch / kPositionFileName;
  EXPECT_FALSE(ReadLivePosition(scratch.path())) << "no file";

  ASSERT_TRUE(WritePosition(scratch.path(), {51.5, -0.25, 2000}).ok());
  // The writer is this test's own process, which plainly runs.
  ASSERT_TRUE(ReadLivePosition(scratch.path()));
  EXPECT_EQ(ReadLivePosition(scratch.path())->longitude, -0.25);

  std::ofstream(file, std::ios::binary) << "51.5 -0.25 2000\n";
  ASSERT_TRUE(ReadPosition(scratch.path()));
  EXPECT_EQ(ReadPosition(scratch.path())->altitude, 2000);
  EXPECT_FALSE(ReadLivePosition(scratch.path()));

  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  int status = 0;
  // Reaping matters: until its parent has waited for it, an ended process keeps its id and still
  // answers to a signal probe.
  ASSERT_EQ(::waitpid(ended, &status, 0), ended);
  // FormatPosition takes the writer's id as an argument, which lets the test sign a line with a
  // process that has ended.
  std::ofstream(file, std::ios::binary)
      << FormatPosition({51.5, -0.25, 2000}, ended);
  EXPECT_EQ(ReadPublishedPosition(scratch.path())->writer, ended);
  EXPECT_FALSE(ReadLivePosition(scratch.path()));
  EXPECT_FALSE(ProcessRuns(ended));
  EXPECT_TRUE(ProcessRuns(::getpid()));
  // Without root rights, a signal probe of process 1 is refused with EPERM. Such a refusal still
  // means that the process exists.
  EXPECT_TRUE(ProcessRuns(1)) << "another user's process runs too";
  // To kill(), 0 means the caller's process group and -1 every process it may signal, so neither
  // stands for one writer.
  EXPECT_FALSE(ProcessRuns(0));
  EXPECT_FALSE(ProcessRuns(-1));
}

// A named pipe or a device in the file's place is no position, and the
// reader does not wait on it.
TEST(PositionFileTest, WhatIsNoFileIsNoPosition) {
  const vantrel::testing::TestFolder scratch;
  const std::filesystem::path file = scratch / kPositionFileName;
  {
    // A plain open for reading blocks on a pipe until somebody opens it for writing. The reader
    // must come back without that help.
    vantrel::testing::FifoGuard guard(file);
    EXPECT_FALSE(ReadPublishedPosition(scratch.path()));
    EXPECT_FALSE(guard.released()) << "the reader waited on the pipe";
  }
  std::filesystem::remove(file);
  // The link is followed and what it points to decides. /dev/zero has no end, so reading it to the
  // end would never finish.
  std::filesystem::create_symlink("/dev/zero", file);
  EXPECT_FALSE(ReadPublishedPosition(scratch.path()));
}

// Something that is no plain file in the file's place is not replaced.
TEST(PositionFileTest, RefusesToReplaceAPipeAFolderOrALinkToADevice) {
  const vantrel::testing::TestFolder scratch;
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path&);
  };
  for (const Case& c : std::vector<Case>{
           {"pipe",
            [](const std::filesystem::path& p) {
              // A failed ASSERT leaves only this lambda, and the loop body goes on.
              ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
            }},
           {"folder",
            [](const std::filesystem::path& p) {
              std::filesystem::create_directory(p);
            }},
           {"link to a device", [](const std::filesystem::path& p) {
              // Links are normally followed and their target replaced, which here would mean
              // replacing the device itself.
              std::filesystem::create_symlink("/dev/null", p);
            }}}) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder = scratch / c.what;
    std::filesystem::create_directory(folder);
    const std::filesystem::path file = folder / kPositionFileName;
    c.make(file);
    // symlink_status does not follow the link, so the last case compares a link with a link and
    // would notice if it had become a plain file.
    const std::filesystem::file_status before =
        std::filesystem::symlink_status(file);
    const Result<void> written = WritePosition(folder, {1, 2, 3});
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.error().empty());
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), before.type());
    EXPECT_THAT(Names(folder), ElementsAre("fs98sim.pos"));
  }
}

}  // namespace
}  // namespace vantrel::standin
