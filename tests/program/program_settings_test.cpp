/*
 * Checks how vantrel.cfg is read into ProgramSettings and written back. The file has three lines,
 * in order the scroll rate, the optimize state and the check interval. ReadProgramSettings returns
 * a list of problems and leaves the default wherever a line cannot be used, and
 * WriteProgramSettings writes all three lines with CR LF ends. The table test takes each file
 * through a full round: read, compare, write over the same file, read again without problems.
 */
#include "program/program_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/text_lines.h"
#include "testing/test_folder.h"
#include "testing/unprivileged.h"

namespace vantrel {
namespace {

using testing::TestFolder;

void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A missing file gives no problems at all, unlike an empty one, which the Empty case below has
// named line by line.
TEST(ProgramSettingsTest, MissingFileKeepsTheDefaults) {
  TestFolder folder;
  ProgramSettings settings;
  EXPECT_TRUE(ReadProgramSettings(folder / "vantrel.cfg", settings).empty());
  EXPECT_EQ(settings.scroll_rate, "4");
  EXPECT_EQ(settings.optimize, 1);
  EXPECT_EQ(settings.CheckInterval, kDefaultCheckInterval);
}

// interval is the value after reading, and saved can differ from it: in the Unset case 0 is read
// without complaint and 30 is written.
struct SettingsFileCase {
  const char* name;
  std::string file;
  const char* rate;
  int16_t optimize;
  int16_t interval;
  std::vector<std::string> problems;  // after the file's path
  const char* saved;                  // what the end writes
};

// Has to stand in the namespace of SettingsFileCase, as GoogleTest finds it through the type of
// its argument.
void PrintTo(const SettingsFileCase& c, std::ostream* out) { *out << c.name; }

class SettingsFileTest : public ::testing::TestWithParam<SettingsFileCase> {};

// Each line counts on its own: one that is missing or out of its range keeps
// its default and is named, the others are taken; what the end writes is
// always three whole CR LF lines that read back without a word.
TEST_P(SettingsFileTest, EachBadLineKeepsItsDefaultAndIsNamed) {
  const SettingsFileCase& c = GetParam();
  TestFolder folder;
  const std::filesystem::path file = folder / "vantrel.cfg";
  Write(file, c.file);
  ProgramSettings settings;
  const std::vector<std::string> problems = ReadProgramSettings(file, settings);
  std::vector<std::string> expected;
  for (const std::string& problem : c.problems) {
    expected.push_back(file.string() + ", " + problem);
  }
  EXPECT_EQ(problems, expected);
  EXPECT_EQ(settings.scroll_rate, c.rate);
  EXPECT_EQ(settings.optimize, c.optimize);
  EXPECT_EQ(settings.CheckInterval, c.interval);

  // Written over the file just read, so lines past the third, such as "ignored" in the CrLf case,
  // are gone afterwards.
  ASSERT_TRUE(WriteProgramSettings(file, settings).ok());
  // The fallback text matches no saved value, so a file that cannot be read fails the comparison.
  EXPECT_EQ(ReadWholeFile(file).value_or("(unreadable)"), c.saved);
  ProgramSettings again;
  EXPECT_TRUE(ReadProgramSettings(file, again).empty());
}

// The rate may be 1 to 20, optimize 0 to 2 and the interval 15 to 90, where 0 also passes as
// unset. 2.5 is rounded to 2 and saved that way. A line that is absent and one that is there but
// empty are told apart: Short has "the line is missing", and the third line of AllBad has "no
// number is given". In CrAndBlanks a byte-order mark, blanks, a tab and lone CRs are all accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileTest,
    ::testing::Values(
        SettingsFileCase{"CrLf",
                         "12\r\n0\r\n45\r\nignored\r\n",
                         "12",
                         0,
                         45,
                         {},
                         "12\r\n0\r\n45\r\n"},
        // As echo or a Linux editor writes it.
        SettingsFileCase{
            "Lf", "8\n0\n45\n", "8", 0, 45, {}, "8\r\n0\r\n45\r\n"},
        SettingsFileCase{"CrAndBlanks",
                         "\xEF\xBB\xBF 8 \r0\t\r45",
                         "8",
                         0,
                         45,
                         {},
                         "8\r\n0\r\n45\r\n"},
        SettingsFileCase{
            "Unset", "4\r\n1\r\n0\r\n", "4", 1, 0, {}, "4\r\n1\r\n30\r\n"},
        SettingsFileCase{"Short",
                         "7\n",
                         "7",
                         1,
                         30,
                         {"line 2: the line is missing; 1 is used.",
                          "line 3: the line is missing; 30 is used."},
                         "7\r\n1\r\n30\r\n"},
        SettingsFileCase{"Empty",
                         "",
                         "4",
                         1,
                         30,
                         {"line 1: the line is missing; 4 is used.",
                          "line 2: the line is missing; 1 is used.",
                          "line 3: the line is missing; 30 is used."},
                         "4\r\n1\r\n30\r\n"},
        SettingsFileCase{
            "RateOutOfRange",
            "25\n0\n45\n",
            "4",
            0,
            45,
            {"line 1: \"25\" is out of range (1 to 20); 4 is used."},
            "4\r\n0\r\n45\r\n"},
        SettingsFileCase{
            "RateZero",
            "0\n0\n45\n",
            "4",
            0,
            45,
            {"line 1: \"0\" is out of range (1 to 20); 4 is used."},
            "4\r\n0\r\n45\r\n"},
        SettingsFileCase{"RateWord",
                         "ab\n0\n45\n",
                         "4",
                         0,
                         45,
                         {"line 1: \"ab\" is not a number; 4 is used."},
                         "4\r\n0\r\n45\r\n"},
        SettingsFileCase{
            "RateRounded", "2.5\n1\n15\n", "2", 1, 15, {}, "2\r\n1\r\n15\r\n"},
        SettingsFileCase{"OptimizeWord",
                         "7\nx\n30\n",
                         "7",
                         1,
                         30,
                         {"line 2: \"x\" is not a number; 1 is used."},
                         "7\r\n1\r\n30\r\n"},
        SettingsFileCase{"OptimizeNoState",
                         "7\n5\n30\n",
                         "7",
                         1,
                         30,
                         {"line 2: \"5\" is out of range (0 to 2); 1 is used."},
                         "7\r\n1\r\n30\r\n"},
        SettingsFileCase{"IntervalTooShort",
                         "7\n0\n5\n",
                         "7",
                         0,
                         30,
                         {"line 3: \"5\" is out of range (15 to 90); 30 is "
                          "used."},
                         "7\r\n0\r\n30\r\n"},
        SettingsFileCase{"IntervalBeyond16Bits",
                         "7\n0\n99999\n",
                         "7",
                         0,
                         30,
                         {"line 3: \"99999\" is out of range (15 to 90); 30 is "
                          "used."},
                         "7\r\n0\r\n30\r\n"},
        SettingsFileCase{
            "AllBad",
            "-1\n-1\n\n",
            "4",
            1,
            30,
            {"line 1: \"-1\" is out of range (1 to 20); 4 is used.",
             "line 2: \"-1\" is out of range (0 to 2); 1 is used.",
             "line 3: no number is given; 30 is used."},
            "4\r\n1\r\n30\r\n"}),
    [](const ::testing::TestParamInfo<SettingsFileCase>& info) {
      return info.param.name;
    });

// The check box has two states: the grey state an older box saved as 2
// reads as on.
TEST(ProgramSettingsTest, OptimizeReadsTheGreyStateAsOn) {
  const std::pair<const char*, int16_t> cases[] = {
      {"0", 0}, {"1", 1}, {"2", 1}};
  TestFolder folder;
  for (const auto& [line, optimize] : cases) {
    Write(folder / "vantrel.cfg", std::string("7\r\n") + line + "\r\n30\r\n");
    ProgramSettings settings;
    // 9 is a value no line here gives. The default is 1, so without this a line that was skipped
    // would look like one read as 1.
    settings.optimize = 9;
    EXPECT_TRUE(ReadProgramSettings(folder / "vantrel.cfg", settings).empty())
        << line;
    EXPECT_EQ(settings.optimize, optimize) << line;
  }
}

TEST(ProgramSettingsTest, AFolderInItsPlaceKeepsEveryDefault) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "vantrel.cfg");
  ProgramSettings settings;
  // One problem stands for the whole file, in place of one for each of the three lines. A path
  // that exists but cannot be read is reported, where a missing one is not.
  EXPECT_EQ(ReadProgramSettings(folder / "vantrel.cfg", settings),
            std::vector<std::string>{
                (folder / "vantrel.cfg").string() +
                ": cannot read it: it is a folder, not a file; every setting "
                "keeps its default."});
  EXPECT_EQ(settings.scroll_rate, "4");
}

TEST(ProgramSettingsTest, WritesCrLfLinesAndAnUnsetIntervalAs30) {
  TestFolder folder;
  ProgramSettings settings;
  // Fresh settings are written, so these are the defaults 4 and 1, with 30 for an interval nobody
  // has set.
  EXPECT_TRUE(WriteProgramSettings(folder / "vantrel.cfg", settings).ok());
  EXPECT_EQ(ReadWholeFile(folder / "vantrel.cfg").value_or("(unreadable)"),
            "4\r\n1\r\n30\r\n");
  settings.scroll_rate = "20";
  settings.optimize = 0;
  settings.CheckInterval = 15;
  EXPECT_TRUE(WriteProgramSettings(folder / "vantrel.cfg", settings).ok());
  EXPECT_EQ(ReadWholeFile(folder / "vantrel.cfg").value_or("(unreadable)"),
            "20\r\n0\r\n15\r\n");
  // Nothing but the file itself is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(folder.path())) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(ProgramSettingsTest, KeepsTheModeAndWritesThroughALink) {
  TestFolder folder;
  Write(folder / "real.cfg", "old\r\n");
  ::chmod((folder / "real.cfg").c_str(), 0640);
  // The target is relative, so it is looked up in the folder of the link itself.
  std::filesystem::create_symlink("real.cfg", folder / "vantrel.cfg");
  EXPECT_TRUE(
      WriteProgramSettings(folder / "vantrel.cfg", ProgramSettings{}).ok());
  // Putting a new file in place of the given path would have turned the link into an ordinary file
  // and left real.cfg with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "vantrel.cfg"));
  EXPECT_EQ(ReadWholeFile(folder / "real.cfg").value_or("(unreadable)"),
            "4\r\n1\r\n30\r\n");
  struct stat after;
  ASSERT_EQ(::stat((folder / "real.cfg").c_str(), &after), 0);
  // The mask drops the file type bits, leaving the permission bits to compare with the 0640 set
  // above.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST(ProgramSettingsTest, AnUnwritableFolderSaysWhy) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "ro");
  // Must be written before the folder loses its write permission below.
  Write(folder / "ro" / "vantrel.cfg", "9\r\n1\r\n30\r\n");
  // Root writes into any folder: the check runs as an ordinary user.
  ::chmod(folder.path().c_str(), 0755);
  ::chmod((folder / "ro").c_str(), 0555);
  // Two outcomes are nested here: the outer Result says whether the check could run as another
  // user, and the string in it holds the write's error, or "written" if it went through.
  const Result<std::string> failure = testing::RunUnprivileged([&] {
    const Result<void> written =
        WriteProgramSettings(folder / "ro" / "vantrel.cfg", ProgramSettings{});
    return written.ok() ? std::string("written") : written.error();
  });
  ::chmod((folder / "ro").c_str(), 0755);
  // GTEST_SKIP leaves the test at once, so the folder gets its write permission back before this
  // line; otherwise an ordinary user could not delete its contents afterwards.
  if (!failure.ok()) GTEST_SKIP() << failure.error();
  EXPECT_NE(failure.value().find("Permission denied"), std::string::npos)
      << failure.value();
  // The failed write must leave the old settings whole, not cut short or empty.
  EXPECT_EQ(
      ReadWholeFile(folder / "ro" / "vantrel.cfg").value_or("(unreadable)"),
      "9\r\n1\r\n30\r\n");
}

TEST(ProgramSettingsTest, TellsWhatIsWrongWithTheRate) {
  // An empty text gets a message of its own. 0 and 21 lie just outside the range, 1 and 20 are its
  // ends.
  EXPECT_EQ(CheckScrollRate("").error(), "Please enter a value!");
  EXPECT_EQ(CheckScrollRate("0").error(), "Only enter values from 1 to 20");
  EXPECT_EQ(CheckScrollRate("21").error(), "Only enter values from 1 to 20");
  EXPECT_FALSE(CheckScrollRate("0").ok());
  EXPECT_TRUE(CheckScrollRate("1").ok());
  EXPECT_TRUE(CheckScrollRate("20").ok());
}

}  // namespace
}  // namespace vantrel
