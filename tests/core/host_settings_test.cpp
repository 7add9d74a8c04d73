/*
 * Checks how the text of a host settings file becomes four values and a list of problems. The
 * first tests hand text straight to ParseHostSettings. The parameterised suite writes the bytes of
 * a case to cv98.par in a fresh folder, reads them back with ReadHostSettings and compares
 * settings, problems and the file itself. The last test covers files that give an error instead of
 * settings.
 */
#include "core/host_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/text_lines.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

constexpr const char* kWholeFile =
    "UnlimitedVis=30\r\nUOM=M\r\nMaxTurb=100\r\nWind=True\r\n";

TEST(ParseHostSettingsTest, RecognisesTheFourKeysExactly) {
  // The near misses follow the good lines, so a looser comparison that took "uom" or "UOM " for
  // the key could replace M with F or U.
  const ParsedHostSettings parsed = ParseHostSettings(
      "UnlimitedVis=30\r\nUOM=M\r\nMaxTurb=120.5\r\nWind=True\r\n"
      "uom=F\r\nUOM =U\r\nOther=1\r\nno equals sign\r\n");
  EXPECT_EQ(parsed.settings.UnlimitedVis, 30);
  EXPECT_EQ(parsed.settings.UOM, "M") << "keys compare exactly";
  // 120.5 lies midway between 120 and 121 and goes to the even one; rounding halves up would give
  // 121.
  EXPECT_EQ(parsed.settings.MaxTurb, 120) << "halves to even";
  EXPECT_TRUE(parsed.settings.Wind);
  // Four settings and four lines that set nothing: the count covers lines read, not keys
  // recognised.
  EXPECT_EQ(parsed.lines_read, 8);
  EXPECT_TRUE(parsed.problems.empty());
}

TEST(ParseHostSettingsTest, OnlyExactlyFalseTurnsWindsOff) {
  // A trailing blank does not stop "False" from matching, but a change of case does. Where the key
  // is present, other values, even an empty one, mean winds on; without the key, as in "UOM=F",
  // winds are off.
  const std::pair<const char*, bool> cases[] = {
      {"Wind=False", false}, {"Wind=false", true},   {"Wind=0", true},
      {"Wind=", true},       {"Wind=False ", false}, {"UOM=F", false},
  };
  for (const auto& [text, wind] : cases) {
    EXPECT_EQ(ParseHostSettings(text).settings.Wind, wind) << text;
  }
}

TEST(ParseHostSettingsTest, EmptyLinesCountAsRead) {
  const ParsedHostSettings parsed = ParseHostSettings("\r\n\r\n");
  // A CR LF pair is one line end; counted separately, the four characters would give 4.
  EXPECT_EQ(parsed.lines_read, 2);
  EXPECT_EQ(parsed.settings.UOM, "");
  EXPECT_FALSE(parsed.settings.Wind);
  EXPECT_EQ(ParseHostSettings("").lines_read, 0);
}

struct HostFileCase {
  // Also becomes the last part of the test's name, so it must be unique and hold just letters,
  // digits and underscores.
  const char* name;
  std::string file;
  // The settings used (separate members: g++ 12 takes a std::string inside
  // a nested aggregate of a test parameter for uninitialized).
  int16_t UnlimitedVis;
  const char* UOM;
  int16_t MaxTurb;
  bool Wind;
  std::vector<std::string> problems;  // after the file's path
};

// GoogleTest finds this by argument type and prints the name instead of the case's raw bytes.
void PrintTo(const HostFileCase& c, std::ostream* out) { *out << c.name; }

class HostFileTest : public ::testing::TestWithParam<HostFileCase> {};

// However the file was saved, the settings are those of the CR LF file; a
// key that is missing or cannot be used is named with the value used. The
// file is only read.
TEST_P(HostFileTest, GivesTheSettingsOrNamesTheKey) {
  const HostFileCase& c = GetParam();
  testing::TestFolder folder;
  const std::filesystem::path file = folder / "cv98.par";
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the read below.
  std::ofstream(file, std::ios::binary) << c.file;
  const Result<HostSettingsRead> read = ReadHostSettings(file);
  ASSERT_TRUE(read.ok()) << read.error();
  const HostSettings& settings = read.value().settings;
  EXPECT_EQ(settings.UnlimitedVis, c.UnlimitedVis);
  EXPECT_EQ(settings.UOM, c.UOM);
  EXPECT_EQ(settings.MaxTurb, c.MaxTurb);
  EXPECT_EQ(settings.Wind, c.Wind);
  std::vector<std::string> expected;
  for (const std::string& problem : c.problems) {
    expected.push_back(file.string() + problem);
  }
  // The order counts too: bad values come in line order, missing keys in the order UnlimitedVis,
  // UOM, MaxTurb, Wind.
  EXPECT_EQ(read.value().problems, expected);
  EXPECT_EQ(ReadWholeFile(file).value_or(""), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostFileTest,
    ::testing::Values(
        HostFileCase{"CrLf", kWholeFile, 30, "M", 100, true, {}},
        // The CRs removed, as a Linux editor or sed leaves the file.
        HostFileCase{"Lf",
                     "UnlimitedVis=30\nUOM=M\nMaxTurb=100\nWind=True\n",
                     30,
                     "M",
                     100,
                     true,
                     {}},
        HostFileCase{"CrOnly",
                     "UnlimitedVis=30\rUOM=M\rMaxTurb=100\rWind=False",
                     30,
                     "M",
                     100,
                     false,
                     {}},
        HostFileCase{"MarkAndBlanks",
                     "\xEF\xBB\xBFUnlimitedVis= 30 \n  UOM=M\t\nMaxTurb=100\n"
                     "Wind=False \n",
                     30,
                     "M",
                     100,
                     false,
                     {}},
        HostFileCase{"LastLineWins",
                     "UnlimitedVis=abc\nMaxTurb=50\nMaxTurb=99999\n"
                     "UnlimitedVis=10\nUOM=M\nWind=True\n",
                     10,
                     "M",
                     50,
                     true,
                     {", line 1: UnlimitedVis: \"abc\" is not a number; 0 "
                      "is used.",
                      ", line 3: MaxTurb: \"99999\" is out of range (0 to "
                      "32767); 50 is used."}},
        HostFileCase{"NegativeCap",
                     "UnlimitedVis=-5\nUOM=F\nMaxTurb=\nWind=True\n",
                     0,
                     "F",
                     0,
                     true,
                     {", line 1: UnlimitedVis: \"-5\" is out of range (0 to "
                      "32767); 0 is used.",
                      ", line 3: MaxTurb: no number is given; 0 is used."}},
        HostFileCase{"MissingKeys",
                     "UOM =U\nMaxTurb=20\n",
                     0,
                     "",
                     20,
                     false,
                     {": UnlimitedVis is missing; 0 is used.",
                      ": UOM is missing; an empty UOM is used.",
                      ": Wind is missing; winds are off."}},
        HostFileCase{"EmptyLines",
                     "\r\n\r\n",
                     0,
                     "",
                     0,
                     false,
                     {": UnlimitedVis is missing; 0 is used.",
                      ": UOM is missing; an empty UOM is used.",
                      ": MaxTurb is missing; 0 is used.",
                      ": Wind is missing; winds are off."}}),
    [](const ::testing::TestParamInfo<HostFileCase>& info) {
      return info.param.name;
    });

TEST(ReadHostSettingsTest, AFileThatCannotBeUsedNamesItself) {
  testing::TestFolder folder;
  const std::filesystem::path file = folder / "cv98.par";
  EXPECT_EQ(ReadHostSettings(file).error(),
            "cannot read " + file.string() + ": No such file or directory");
  std::ofstream(file, std::ios::binary) << "";
  EXPECT_EQ(ReadHostSettings(file).error(), file.string() + " is empty");
  // Opening again truncates the file, which now holds a byte-order mark alone and still counts as
  // empty. A file of blank lines does not: see the EmptyLines case.
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF";
  EXPECT_EQ(ReadHostSettings(file).error(), file.string() + " is empty");
}

}  // namespace
}  // namespace vantrel
