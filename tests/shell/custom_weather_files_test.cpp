/*
 * Checks how temps.txt and winds.txt in a program folder become the custom temperature and wind
 * values. Each test writes the files it needs into the fixture's folder, runs the loader on it and
 * inspects the fields it filled in. temps.txt is judged first: when it is absent the winds are
 * still read, but when it is present and unusable the winds stay off too. Some tests look only at
 * the yes-or-no notice, others also at the sentence that explains why a file was not used.
 */
#include "program/custom_weather_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testing/fifo_guard.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

class CustomWeatherFilesTest : public ::testing::Test {
 protected:
  // Opens the file for truncation, so a second call with the same name replaces the text. Binary
  // mode keeps the CR and LF bytes exactly as each test spells them.
  void Write(const char* name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // True means that the notice of overrides is due, not merely that some value is in use: with
  // good temperatures and a bad winds.txt it returns false while CustomTempInUse is set.
  bool Load() { return LoadCustomWeather(folder_.path(), custom_); }

  TestFolder folder_;
  // GoogleTest builds a new fixture for each test, so the flags start false and the numbers at 0;
  // the tests of failed loads rely on that.
  CustomWeather custom_;
};

// Three pairs of degrees and altitude, one number a line: 50 at 5000, 30 at 10000, -10 at 20000.
constexpr const char* kTemps = "50\r\n5000\r\n30\r\n10000\r\n-10\r\n20000\r\n";
// The speed limit comes first, then three pairs of speed and direction. The eighth line, "extra",
// is no number and must be ignored, as only seven lines are needed.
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

TEST_F(CustomWeatherFilesTest, ShortTempsStopsBothFiles) {
  Write("temps.txt", "50\r\n5000\r\n30\r\n10000\r\n-10\r\n");
  Write("winds.txt", kWinds);
  EXPECT_FALSE(Load());
  EXPECT_FALSE(custom_.CustomTempInUse);
  EXPECT_FALSE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 0);  // nothing of a failed file takes effect
  EXPECT_EQ(custom_.CustomW1Spd, 0);
}

// The fourth wind line, the second speed, is empty. The 15 read before it must not reach
// CustomW0SpdLimit, so a group is stored whole or not at all, while the temperatures already
// accepted stay.
TEST_F(CustomWeatherFilesTest, BadWindLineKeepsTemperatures) {
  Write("temps.txt", kTemps);
  Write("winds.txt", "15\r\n20\r\n270\r\n\r\n280\r\n40\r\n290\r\n");
  EXPECT_FALSE(Load());  // no notice
  EXPECT_TRUE(custom_.CustomTempInUse);
  EXPECT_EQ(custom_.CustomT1Deg, 50);
  EXPECT_FALSE(custom_.CustomWindInUse);
  EXPECT_EQ(custom_.CustomW0SpdLimit, 0);
}

// The range depends on the line: 40000 is above 32767, the 16-bit limit for degrees, and
// 3000000000 is above 2147483647, the 32-bit limit for an altitude.
TEST_F(CustomWeatherFilesTest, RejectsWhatDoesNotFit) {
  const char* bad[] = {
      "40000\r\n5000\r\n30\r\n10000\r\n-10\r\n20000\r\n",  // beyond 16 bits
      "50\r\nhigh\r\n30\r\n10000\r\n-10\r\n20000\r\n",
      "50\r\n5000\r\n30\r\n10000\r\n-10\r\n3000000000\r\n",  // beyond 32 bits
  };
  for (const char* text : bad) {
    // Starts each round from zeros, so that nothing from the round before can decide the result.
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
  // Mixes all three line ends. CR LF after 270 must count as one end, or an empty line would
  // follow; the lone CR between 30 and 280 must count as an end too, or only six lines would be
  // found.
  Write("winds.txt", "15\n20\n270\r\n30\r280\n40 \n290\n");
  const CustomWeatherFiles read = ReadCustomWeather(folder_.path(), custom_);
  EXPECT_TRUE(read.show_notice);
  EXPECT_EQ(read.problem, "");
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

struct UnusableFileCase {
  const char* name;
  std::string temps;  // not written when empty
  std::string winds;
  const char* problem;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// bytes of the struct.
void PrintTo(const UnusableFileCase& c, std::ostream* out) { *out << c.name; }

class UnusableFileTest
    : public CustomWeatherFilesTest,
      public ::testing::WithParamInterface<UnusableFileCase> {};

// A file that is there but cannot be used says which and why; its group, and
// after a failing temps.txt the winds too, stay off; no notice of overrides.
TEST_P(UnusableFileTest, SaysWhichFileAndWhy) {
  if (!GetParam().temps.empty()) Write("temps.txt", GetParam().temps);
  if (!GetParam().winds.empty()) Write("winds.txt", GetParam().winds);
  const CustomWeatherFiles read = ReadCustomWeather(folder_.path(), custom_);
  EXPECT_FALSE(read.show_notice);
  EXPECT_EQ(read.problem, GetParam().problem);
  // The temperature flag is not checked here because it differs by case: EmptyWindLine and
  // EmptyWinds come with a good temps.txt.
  EXPECT_FALSE(custom_.CustomWindInUse);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableFileTest,
    ::testing::Values(
        UnusableFileCase{"ShortTemps", "50\n5000\n30\n10000\n-10\n", kWinds,
                         "temps.txt is not used: it has 5 lines, 6 are "
                         "needed. winds.txt was not read either."},
        UnusableFileCase{"WordInTemps", "50\nhigh\n30\n10000\n-10\n20000\n", "",
                         "temps.txt is not used: line 2 is not a number "
                         "(\"high\")."},
        UnusableFileCase{"TooLargeForTemps",
                         "40000\n5000\n30\n10000\n-10\n20000\n", "",
                         "temps.txt is not used: line 1 (40000) is out of "
                         "range."},
        UnusableFileCase{"EmptyWindLine", kTemps,
                         "15\r\n20\r\n270\r\n \r\n280\r\n40\r\n290\r\n",
                         "winds.txt is not used: line 4 is empty."},
        UnusableFileCase{"EmptyWinds", kTemps, "\n",
                         "winds.txt is not used: it has 1 line, 7 are "
                         "needed."}),
    [](const ::testing::TestParamInfo<UnusableFileCase>& info) {
      return info.param.name;
    });

// Opening a named pipe for reading normally blocks until a writer appears, so the loader has to
// tell what temps.txt is without waiting on it. The folder named winds.txt gets its own message
// only once the pipe is gone, since a bad temps.txt ends the reading first.
TEST_F(CustomWeatherFilesTest, WhatIsNoFileIsRefusedWithoutWaiting) {
  fs::create_directory(folder_ / "winds.txt");
  {
    testing::FifoGuard guard(folder_ / "temps.txt");
    const CustomWeatherFiles read = ReadCustomWeather(folder_.path(), custom_);
    EXPECT_FALSE(guard.released()) << "the reader waited on the pipe";
    EXPECT_EQ(read.problem,
              "temps.txt is not used: it is a named pipe, not a file. "
              "winds.txt was not read either.");
  }
  fs::remove(folder_ / "temps.txt");
  const CustomWeatherFiles read = ReadCustomWeather(folder_.path(), custom_);
  EXPECT_EQ(read.problem, "winds.txt is not used: it is a folder, not a file.");
  EXPECT_FALSE(custom_.CustomTempInUse);
  EXPECT_FALSE(custom_.CustomWindInUse);
}

TEST_F(CustomWeatherFilesTest, RoundsHalvesToEven) {
  Write("temps.txt", "12.5\r\n13.5\r\n-2.5\r\n0\r\n0\r\n0\r\n");
  EXPECT_TRUE(Load());
  EXPECT_EQ(custom_.CustomT1Deg, 12);
  EXPECT_EQ(custom_.CustomT1Alt, 14);
  EXPECT_EQ(custom_.CustomT2Deg, -2);
}

}  // namespace
}  // namespace vantrel
