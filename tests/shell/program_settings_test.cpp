/*
 * Checks how a three-line settings text (scroll rate, optimize state, check interval) is read,
 * written and repaired. Each file test makes its own TestFolder. The read tests put raw bytes in
 * place with Write and then look at the result and the struct, while the write tests compare the
 * whole file through ReadWholeFile. The last two tests need no folder, as RepairScrollRate and
 * CheckScrollRate work on strings alone.
 */
#include "program/program_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/text_lines.h"
#include "testing/test_folder.h"
#include "testing/unprivileged.h"

namespace vantrel {
namespace {

using testing::TestFolder;

// Binary mode keeps the given \r\n untouched. The temporary stream closes at the end of the
// statement, so the text is in the file before the caller reads it, and an existing file is
// emptied first, so loops can reuse one name.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A missing file counts as success, and the struct keeps its own starting values.
TEST(ProgramSettingsTest, MissingFileKeepsTheDefaults) {
  TestFolder folder;
  ProgramSettings settings;
  EXPECT_TRUE(ReadProgramSettings(folder / "vantrel.cfg", settings).ok());
  EXPECT_EQ(settings.scroll_rate, "4");
  EXPECT_EQ(settings.optimize, 1);
  EXPECT_EQ(settings.CheckInterval, 0);
}

TEST(ProgramSettingsTest, ReadsThreeLines) {
  TestFolder folder;
  // The rate is kept as text, so a carriage return left on it would show as "12\r". Lines after
  // the third neither fail the reading nor change a value.
  Write(folder / "vantrel.cfg", "12\r\n0\r\n45\r\nignored\r\n");
  ProgramSettings settings;
  ASSERT_TRUE(ReadProgramSettings(folder / "vantrel.cfg", settings).ok());
  EXPECT_EQ(settings.scroll_rate, "12");
  EXPECT_EQ(settings.optimize, 0);
  EXPECT_EQ(settings.CheckInterval, 45);
}

// A failing line stops the reading; what was read before it stays.
TEST(ProgramSettingsTest, FailingLinesKeepWhatWasReadBefore) {
  struct Case {
    const char* text;
    const char* rate;
    int16_t optimize;
  };
  const Case cases[] = {
      {"7\r\n", "7", 1},              // too few lines
      {"7\r\n1\r\n", "7", 1},         // no line 3
      {"7\r\nx\r\n30\r\n", "7", 1},   // line 2 not a number
      {"7\r\n0\r\nabc\r\n", "7", 0},  // line 3 not a number
      {"7\r\n0\r\n99999\r\n", "7", 0},
      {"7\r\n5\r\n30\r\n", "7", 1},  // a state the check box cannot take
      {"7\r\n-1\r\n30\r\n", "7", 1},
  };
  TestFolder folder;
  for (const Case& c : cases) {
    Write(folder / "vantrel.cfg", c.text);
    // A fresh struct for each case, so a value read in the case before cannot pass for this one's.
    ProgramSettings settings;
    EXPECT_FALSE(ReadProgramSettings(folder / "vantrel.cfg", settings).ok())
        << c.text;
    EXPECT_EQ(settings.scroll_rate, c.rate) << c.text;
    EXPECT_EQ(settings.optimize, c.optimize) << c.text;
    EXPECT_EQ(settings.CheckInterval, 0) << c.text;
  }
}

// The check box has two states: the grey state an older box saved as 2
// reads as on.
TEST(ProgramSettingsTest, OptimizeReadsTheGreyStateAsOn) {
  const std::pair<const char*, int16_t> cases[] = {
      {"0", 0}, {"1", 1}, {"2", 1}};
  TestFolder folder;
  for (const auto& [line, optimize] : cases) {
    Write(folder / "vantrel.cfg", std::string("7\r\n") + line + "\r\n30\r\n");
    ProgramSettings settings;
    // 9 is none of the expected results, so a reading that leaves the field alone is noticed.
    settings.optimize = 9;
    EXPECT_TRUE(ReadProgramSettings(folder / "vantrel.cfg", settings).ok())
        << line;
    EXPECT_EQ(settings.optimize, optimize) << line;
  }
}

// Unlike a missing file, something that exists but cannot be read as a file is an error.
TEST(ProgramSettingsTest, AFolderInItsPlaceFails) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "vantrel.cfg");
  ProgramSettings settings;
  EXPECT_FALSE(ReadProgramSettings(folder / "vantrel.cfg", settings).ok());
}

TEST(ProgramSettingsTest, WritesCrLfLinesAndAnUnsetIntervalAs30) {
  TestFolder folder;
  ProgramSettings settings;
  // CheckInterval is still 0 here, and the third line comes out as 30.
  EXPECT_TRUE(WriteProgramSettings(folder / "vantrel.cfg", settings).ok());
  EXPECT_EQ(ReadWholeFile(folder / "vantrel.cfg").value_or("(unreadable)"),
            "4\r\n1\r\n30\r\n");
  settings.scroll_rate = "25";
  settings.optimize = 0;
  settings.CheckInterval = 15;
  EXPECT_TRUE(WriteProgramSettings(folder / "vantrel.cfg", settings).ok());
  EXPECT_EQ(ReadWholeFile(folder / "vantrel.cfg").value_or("(unreadable)"),
            "25\r\n0\r\n15\r\n");
  // Nothing but the file itself is left in the folder.
  int files = 0;
  // A helper file left behind by either write would raise the count to 2.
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
  // The link's target is relative to the folder the link stands in, so it names the real.cfg
  // beside it.
  std::filesystem::create_symlink("real.cfg", folder / "vantrel.cfg");
  EXPECT_TRUE(
      WriteProgramSettings(folder / "vantrel.cfg", ProgramSettings{}).ok());
  // Replacing the link with a plain file would fail here and leave "old" in real.cfg.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "vantrel.cfg"));
  EXPECT_EQ(ReadWholeFile(folder / "real.cfg").value_or("(unreadable)"),
            "4\r\n1\r\n30\r\n");
  struct stat after;
  ASSERT_EQ(::stat((folder / "real.cfg").c_str(), &after), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST(ProgramSettingsTest, AnUnwritableFolderSaysWhy) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "ro");
  Write(folder / "ro" / "vantrel.cfg", "9\r\n1\r\n30\r\n");
  // Root writes into any folder: the check runs as an ordinary user.
  ::chmod(folder.path().c_str(), 0755);
  ::chmod((folder / "ro").c_str(), 0555);
  // Two results are nested: the outer one fails when the check could not run as an ordinary user,
  // the inner one is flattened to its error text or "written".
  const Result<std::string> failure = testing::RunUnprivileged([&] {
    const Result<void> written =
        WriteProgramSettings(folder / "ro" / "vantrel.cfg", ProgramSettings{});
    return written.ok() ? std::string("written") : written.error();
  });
  ::chmod((folder / "ro").c_str(), 0755);
  // GTEST_SKIP leaves the test at once, so the folder's mode is put back before it.
  if (!failure.ok()) GTEST_SKIP() << failure.error();
  EXPECT_NE(failure.value().find("Permission denied"), std::string::npos)
      << failure.value();
  // A failed write must leave the old settings whole, not emptied or half replaced.
  EXPECT_EQ(
      ReadWholeFile(folder / "ro" / "vantrel.cfg").value_or("(unreadable)"),
      "9\r\n1\r\n30\r\n");
}

TEST(ProgramSettingsTest, RepairsTheScrollRate) {
  // Non-numbers and values too low become 4, while 21 and 25 are cut to 20; 99999 gives 4 all the
  // same. Fractions go to the nearest whole number, so 0.6 passes as 1, and "07" loses its zero.
  const std::pair<const char*, const char*> cases[] = {
      {"0", "4"},   {"-3", "4"}, {"ab", "4"}, {"", "4"},    {"99999", "4"},
      {"25", "20"}, {"1", "1"},  {"7", "7"},  {"0.6", "1"}, {"20", "20"},
      {"21", "20"}, {"07", "7"}, {"2.4", "2"}};
  for (const auto& [given, repaired] : cases) {
    EXPECT_EQ(RepairScrollRate(given), repaired) << given;
  }
}

// Here 21 is refused with a message, where RepairScrollRate turns it into 20. Both ends of the
// range, 1 and 20, are accepted.
TEST(ProgramSettingsTest, TellsWhatIsWrongWithTheRate) {
  EXPECT_EQ(CheckScrollRate("").error(), "Please enter a value!");
  EXPECT_EQ(CheckScrollRate("0").error(), "Only enter values from 1 to 20");
  EXPECT_EQ(CheckScrollRate("21").error(), "Only enter values from 1 to 20");
  EXPECT_FALSE(CheckScrollRate("0").ok());
  EXPECT_TRUE(CheckScrollRate("1").ok());
  EXPECT_TRUE(CheckScrollRate("20").ok());
}

}  // namespace
}  // namespace vantrel
