/*
 * Checks how the temperature and wind overrides are read from temps.txt and winds.txt into a
 * CustomWeather. The two files are independent, and each is taken whole or not at all: one bad
 * line leaves its group off and its values untouched. ReadCustomWeather returns the problems found
 * and whether to show the notice, while LoadCustomWeather, behind the fixture's Load, gives a
 * plain bool. Tests write files into a folder of their own, load them, then look at custom_.
 */
#include "program/custom_weather_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/text_lines.h"
#include "testing/fifo_guard.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

class CustomWeatherFilesTest : public ::testing::Test {
 protected:
  // Binary mode and the unnamed stream matter: line ends reach the file just as given, and the
  // file is closed before Load reads it. A second call with the same name replaces the earlier
  // text.
  void Write(const char* name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // True when at least one of the two groups is in use, even if the other file was bad.
  bool Load() { return LoadCustomWeather(folder_.path(), custom_); }

  TestFolder folder_;
  CustomWeather custom_;
};

// Three pairs of temperature and altitude: 50 at 5000, 30 at 10000 and -10 at 20000.
constexpr const char* kTemps = "50\r\n5000\r\n30\r\n10000\r\n-10\r\n20000\r\n";
// A speed limit of 15, then three pairs of speed and direction: 20 from 270, 30 from 280, 40 from
// 290. Seven lines are needed, so the eighth shows that further lines are ignored.
constexpr const char* kWinds =
    "15\r\n20\r\n270\r\n30\r\n280\r\n40\r\n290\r\nextra\r\n";

TEST_F(CustomWeatherFilesTest, NoFilesNoNotice) {
  EXPECT_FALSE(Load());
  EXPECT_FALSE(custom_.CustomTempInUse);
  EXPECT_FALSE(custom_.CustomWindInUse);
}

TEST_F(CustomWeatherFilesTest, BothFilesFillEveryValue) {
  Write("temps.txt", kTemps);
  Write("winds.txt", kWinds);
  EXPECT_TRUE(Load());
  EXPECT_TRUE(custom_.CustomTempInUse);
  EXPECT_TRUE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 50);
  EXPECT_EQ(custom_.CustomT1Alt, 5000);
  EXPECT_EQ(custom_.CustomT2Deg, 30);
  EXPECT_EQ(custom_.CustomT2Alt, 10000);
  EXPECT_EQ(custom_.CustomT3Deg, -10);
  EXPECT_EQ(custom_.CustomT3Alt, 20000);
  EXPECT_EQ(custom_.CustomW0SpdLimit, 15);
  EXPECT_EQ(custom_.CustomW1Spd, 20);
  EXPECT_EQ(custom_.CustomW1Dir, 270);
  EXPECT_EQ(custom_.CustomW2Spd, 30);
  EXPECT_EQ(custom_.CustomW2Dir, 280);
  EXPECT_EQ(custom_.CustomW3Spd, 40);
  EXPECT_EQ(custom_.CustomW3Dir, 290);
}

TEST_F(CustomWeatherFilesTest, OnlyWinds) {
  Write("winds.txt", kWinds);
  EXPECT_TRUE(Load());
  EXPECT_TRUE(custom_.CustomWindInUse);
  EXPECT_FALSE(custom_.CustomTempInUse);
}

// A bad file costs only itself: the good one is in use, with its notice.
TEST_F(CustomWeatherFilesTest, AShortTempsLeavesGoodWindsInUse) {
  Write("temps.txt", "50\r\n5000\r\n30\r\n10000\r\n-10\r\n");
  Write("winds.txt", kWinds);
  EXPECT_TRUE(Load());
  EXPECT_FALSE(custom_.CustomTempInUse);
  EXPECT_TRUE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 0);  // nothing of a failed file takes effect
  EXPECT_EQ(custom_.CustomW1Spd, 20);
}

TEST_F(CustomWeatherFilesTest, ABadWindLineLeavesGoodTemperaturesInUse) {
  Write("temps.txt", kTemps);
  Write("winds.txt", "15\r\n20\r\n270\r\n\r\n280\r\n40\r\n290\r\n");
  EXPECT_TRUE(Load());
  EXPECT_TRUE(custom_.CustomTempInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 50);
  EXPECT_FALSE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomW0SpdLimit, 0);
}

TEST_F(CustomWeatherFilesTest, RejectsWhatDoesNotFit) {
  const char* bad[] = {
      "40000\r\n5000\r\n30\r\n10000\r\n-10\r\n20000\r\n",  // beyond 16 bits
      "50\r\nhigh\r\n30\r\n10000\r\n-10\r\n20000\r\n",
      "50\r\n5000\r\n30\r\n10000\r\n-10\r\n3000000000\r\n",  // beyond 32 bits
  };
  for (const char* text : bad) {
    // Starts each text from fresh values, as custom_ would otherwise carry over between loads.
    custom_ = CustomWeather{};
    Write("temps.txt", text);
    EXPECT_FALSE(Load()) << text;
    EXPECT_FALSE(custom_.CustomTempInUse) << text;
  }
}

// As a Linux editor writes them: LF line ends, blanks after (or before) a
// number, no line end after the last line.
TEST_F(CustomWeatherFilesTest, TakesLinesAsLinuxEditorsWriteThem) {
  Write("temps.txt", "50 \n5000\t\n 30\n10000  \n-10\n20000");
  // Line ends are mixed: LF, CR LF after 270 and a lone CR after 30. CR LF has to count as one
  // end, or an empty fourth line would appear and the file would be refused.
  Write("winds.txt", "15\n20\n270\r\n30\r280\n40 \n290\n");
  const CustomWeatherFiles read = ReadCustomWeather(folder_.path(), custom_);
  EXPECT_TRUE(read.show_notice);
  EXPECT_TRUE(read.problems.empty());
  EXPECT_TRUE(custom_.CustomTempInUse);
  EXPECT_TRUE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 50);
  EXPECT_EQ(custom_.CustomT1Alt, 5000);
  EXPECT_EQ(custom_.CustomT2Deg, 30);
  EXPECT_EQ(custom_.CustomT2Alt, 10000);
  EXPECT_EQ(custom_.CustomT3Alt, 20000);
  EXPECT_EQ(custom_.CustomW1Dir, 270);
  EXPECT_EQ(custom_.CustomW2Spd, 30);
  EXPECT_EQ(custom_.CustomW2Dir, 280);
  EXPECT_EQ(custom_.CustomW3Spd, 40);
  EXPECT_EQ(custom_.CustomW3Dir, 290);
}

struct DamagedFileCase {
  const char* name;
  std::string temps;  // not written when empty
  std::string winds;
  bool temps_in_use;
  bool winds_in_use;
  // Each after the path of the file it names: "temps.txt" or "winds.txt".
  std::vector<std::pair<const char*, const char*>> problems;
};

// Used by GoogleTest when it prints a parameter; without it the struct would be shown as raw
// bytes.
void PrintTo(const DamagedFileCase& c, std::ostream* out) { *out << c.name; }

// CustomWeatherFilesTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class DamagedFileTest : public CustomWeatherFilesTest,
                        public ::testing::WithParamInterface<DamagedFileCase> {
};

// A file that is there but cannot be used says which file, which line and
// why, and its group stays off; the other file is used all the same, and
// neither file is changed.
TEST_P(DamagedFileTest, SaysWhichFileAndLineAndUsesTheOther) {
  const DamagedFileCase& c = GetParam();
  if (!c.temps.empty()) Write("temps.txt", c.temps);
  if (!c.winds.empty()) Write("winds.txt", c.winds);
  const CustomWeatherFiles read = ReadCustomWeather(folder_.path(), custom_);
  std::vector<std::string> expected;
  for (const auto& [file, problem] : c.problems) {
    // The folder differs from run to run, so the full path is put in front here and not in the
    // table.
    expected.push_back((folder_ / file).string() + problem);
  }
  EXPECT_EQ(read.problems, expected);
  EXPECT_EQ(custom_.CustomTempInUse, c.temps_in_use);
  EXPECT_EQ(custom_.CustomWindInUse, c.winds_in_use);
  EXPECT_EQ(read.show_notice, c.temps_in_use || c.winds_in_use);
  // 50 is the first line of temps and 290 the last needed line of winds wherever a case expects
  // them in use; 0 is what an untouched value holds.
  EXPECT_EQ(custom_.CustomT1Deg, c.temps_in_use ? 50 : 0);
  EXPECT_EQ(custom_.CustomW3Dir, c.winds_in_use ? 290 : 0);
  if (!c.temps.empty()) {
    EXPECT_EQ(ReadWholeFile(folder_ / "temps.txt").value_or(""), c.temps);
  }
  if (!c.winds.empty()) {
    EXPECT_EQ(ReadWholeFile(folder_ / "winds.txt").value_or(""), c.winds);
  }
}

constexpr const char* kTempsOff = "; the temperature overrides are off.";
constexpr const char* kWindsOff = "; the wind overrides are off.";

// The messages give the ranges: temperatures fit 16 bits, altitudes run from 0 to 2147483647,
// speeds from 0 to 32767 and directions from 0 to 360. A text of one bare line end counts as 1
// line. With both files bad, temps.txt is named first. The byte-order mark is a literal of its own
// because a hex escape takes in all hex digits after it, so \xBF followed directly by 50 would be
// read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(
        DamagedFileCase{"ShortTemps",
                        "50\n5000\n30\n10000\n-10\n",
                        kWinds,
                        false,
                        true,
                        {{"temps.txt",
                          ": it has 5 lines, 6 are needed; the temperature "
                          "overrides are off."}}},
        DamagedFileCase{"WordInTemps",
                        "50\nhigh\n30\n10000\n-10\n20000\n",
                        kWinds,
                        false,
                        true,
                        {{"temps.txt",
                          ", line 2: \"high\" is not a number; the "
                          "temperature overrides are off."}}},
        // Saved by an editor that starts the file with a byte-order mark.
        DamagedFileCase{"ByteOrderMark",
                        "\xEF\xBB\xBF"
                        "50\n5000\n30\n10000\n-10\n20000\n",
                        "\xEF\xBB\xBF"
                        "15\n20\n270\n30\n280\n40\n290\n",
                        true,
                        true,
                        {}},
        DamagedFileCase{"TooLargeForTemps",
                        "40000\n5000\n30\n10000\n-10\n20000\n",
                        "",
                        false,
                        false,
                        {{"temps.txt",
                          ", line 1: \"40000\" is out of range (-32768 to "
                          "32767); the temperature overrides are off."}}},
        DamagedFileCase{"NegativeAltitude",
                        "50\n5000\n30\n-10000\n-10\n20000\n",
                        "",
                        false,
                        false,
                        {{"temps.txt",
                          ", line 4: \"-10000\" is out of range (0 to "
                          "2147483647); the temperature overrides are off."}}},
        DamagedFileCase{"DirectionBeyond360",
                        kTemps,
                        "15\n20\n400\n30\n280\n40\n290\n",
                        true,
                        false,
                        {{"winds.txt",
                          ", line 3: \"400\" is out of range (0 to 360); the "
                          "wind overrides are off."}}},
        DamagedFileCase{"NegativeSpeed",
                        kTemps,
                        "15\n20\n270\n30\n280\n-40\n290\n",
                        true,
                        false,
                        {{"winds.txt",
                          ", line 6: \"-40\" is out of range (0 to 32767); "
                          "the wind overrides are off."}}},
        DamagedFileCase{"EmptyWindLine",
                        kTemps,
                        "15\r\n20\r\n270\r\n \r\n280\r\n40\r\n290\r\n",
                        true,
                        false,
                        {{"winds.txt",
                          ", line 4: no number is given; the wind overrides "
                          "are off."}}},
        DamagedFileCase{"BothBad",
                        "\n",
                        "15\n20\n270\n30\n280\n40\n",
                        false,
                        false,
                        {{"temps.txt",
                          ": it has 1 line, 6 are needed; the temperature "
                          "overrides are off."},
                         {"winds.txt",
                          ": it has 6 lines, 7 are needed; the wind overrides "
                          "are off."}}}),
    [](const ::testing::TestParamInfo<DamagedFileCase>& info) {
      return info.param.name;
    });

TEST_F(CustomWeatherFilesTest, WhatIsNoFileIsRefusedWithoutWaiting) {
  fs::create_directory(folder_ / "winds.txt");
  {
    // Opening a named pipe for reading normally blocks until something opens it for writing, so
    // the reader must recognise the pipe without such an open.
    testing::FifoGuard guard(folder_ / "temps.txt");
    const CustomWeatherFiles read = ReadCustomWeather(folder_.path(), custom_);
    EXPECT_FALSE(guard.released()) << "the reader waited on the pipe";
    EXPECT_EQ(read.problems,
              (std::vector<std::string>{
                  (folder_ / "temps.txt").string() +
                      ": it is a named pipe, not a file" + kTempsOff,
                  (folder_ / "winds.txt").string() +
                      ": it is a folder, not a file" + kWindsOff}));
  }
  fs::remove(folder_ / "temps.txt");
  // With the pipe gone temps.txt is simply absent, which is not a problem to report, so the folder
  // alone is named.
  const CustomWeatherFiles read = ReadCustomWeather(folder_.path(), custom_);
  EXPECT_EQ(read.problems, std::vector<std::string>{
                               (folder_ / "winds.txt").string() +
                               ": it is a folder, not a file" + kWindsOff});
  EXPECT_FALSE(custom_.CustomTempInUse);
  EXPECT_FALSE(custom_.CustomWindInUse);
}

TEST_F(CustomWeatherFilesTest, RoundsHalvesToEven) {
  // A half goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Rounding halves away from
  // zero would give 13 and -3, and cutting off the fraction would give 13 for 13.5. The three
  // zeros make up the six lines needed.
  Write("temps.txt", "12.5\r\n13.5\r\n-2.5\r\n0\r\n0\r\n0\r\n");
  EXPECT_TRUE(Load());
  EXPECT_EQ(custom_.CustomT1Deg, 12);
  EXPECT_EQ(custom_.CustomT1Alt, 14);
  EXPECT_EQ(custom_.CustomT2Deg, -2);
}

}  // namespace
}  // namespace vantrel
