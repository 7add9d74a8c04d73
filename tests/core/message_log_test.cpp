#include "core/message_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "core/text_lines.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::MatchesRegex;

std::string Content(const std::filesystem::path& file) {
  Result<std::string> text = ReadWholeFile(file);
  return text.ok() ? text.value() : "(unreadable)";
}

class MessageLogTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const {
    return folder_.path() / kMessageLogFileName;
  }
  testing::TestFolder folder_;
};

TEST_F(MessageLogTest, AnEntryIsALineWithItsTimeAndDetail) {
  MessageLog log(File());
  log.Add("Status", "Error Downloading METAR File",
          "HTTP 404 from\nhttp://127.0.0.1/metar.txt");
  log.Add("Message", "Flight Simulator is not detected!");
  const std::vector<std::string> lines = log.Last(200);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(
      lines[0],
      MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"
                   "\tStatus\tError Downloading METAR File\tHTTP 404 "
                   "from http://127.0.0.1/metar.txt"));
  EXPECT_THAT(lines[1], EndsWith("\tMessage\tFlight Simulator is not "
                                 "detected!"));
  EXPECT_EQ(Content(File()), lines[0] + "\n" + lines[1] + "\n");
}

// A second run appends; Last gives the newest, oldest first.
TEST_F(MessageLogTest, EntriesOfEarlierRunsStayAndTheLastAreGiven) {
  MessageLog(File()).Add("Status", "first");
  MessageLog log(File());
  for (int i = 0; i < 5; ++i) log.Add("Status", "entry " + std::to_string(i));
  const std::vector<std::string> last = log.Last(2);
  ASSERT_EQ(last.size(), 2u);
  EXPECT_THAT(last[0], EndsWith("\tentry 3"));
  EXPECT_THAT(last[1], EndsWith("\tentry 4"));
  EXPECT_EQ(log.Last(200).size(), 6u);
}

// Only the last of a run of progress texts is logged, before the entry that
// ends the run.
TEST_F(MessageLogTest, ARunOfProgressTextsLeavesItsLast) {
  MessageLog log(File());
  for (int rows = 100; rows <= 2600; rows += 100) {
    log.Add("Status", "Loaded " + std::to_string(rows) + " stations.", {},
            true);
  }
  log.Add("Status", "Done Processing 2600 stations.");
  const std::vector<std::string> lines = log.Last(200);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], EndsWith("\tLoaded 2600 stations."));
  EXPECT_THAT(lines[1], EndsWith("\tDone Processing 2600 stations."));
}

// Beyond its limit the file keeps its newer half, from a whole line.
TEST_F(MessageLogTest, AFullLogDropsItsOlderHalf) {
  constexpr size_t kLimit = 4000;
  MessageLog log(File(), kLimit);
  for (int i = 0; i < 200; ++i) {
    log.Add("Status", "entry " + std::to_string(i) + std::string(20, '.'));
    ASSERT_LE(Content(File()).size(), kLimit + 100) << i;
  }
  const std::string content = Content(File());
  EXPECT_GE(content.size(), kLimit / 2 - 100);
  const std::vector<std::string> lines = log.Last(1000);
  for (const std::string& line : lines) {
    EXPECT_THAT(line,
                MatchesRegex("[0-9-]+ [0-9:]+\tStatus\tentry [0-9]+\\.+"));
  }
  EXPECT_THAT(lines.back(), ::testing::HasSubstr("entry 199."));
}

// An entry longer than half the limit is the newest line, not a reason to
// empty the file: it stays, and the older lines go.
TEST_F(MessageLogTest, AnEntryLongerThanHalfTheLimitStays) {
  constexpr size_t kLimit = 400;
  MessageLog log(File(), kLimit);
  log.Add("Status", "first");
  const std::string long_text(kLimit, 'x');
  log.Add("Status", long_text);
  std::vector<std::string> lines = log.Last(10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], EndsWith("\tStatus\t" + long_text));
  log.Add("Status", "after");
  lines = log.Last(10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], EndsWith("\tStatus\tafter"));
}

// A named pipe in the log's place is not written to (it would hold the
// program); the entries of the run are still given.
TEST_F(MessageLogTest, ANamedPipeInItsPlaceIsLeftAlone) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  MessageLog log(File());
  log.Add("Status", "Weather Engine Active");
  EXPECT_TRUE(std::filesystem::is_fifo(File()));
  EXPECT_THAT(log.Last(200), ElementsAre(EndsWith("\tWeather Engine Active")));
}

}  // namespace
}  // namespace vantrel
