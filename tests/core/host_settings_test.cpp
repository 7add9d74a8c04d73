/*
 * Feeds short texts to ParseHostSettings and checks the values it stores, the ones it leaves alone
 * and its count of lines.
 */
#include "core/host_settings.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ParseHostSettingsTest, RecognisesTheFourKeysExactly) {
  const ParsedHostSettings parsed = ParseHostSettings(
      "UnlimitedVis=30\r\nUOM=M\r\nMaxTurb=120.5\r\nWind=True\r\n"
      "uom=F\r\nUOM =U\r\nOther=1\r\nno equals sign\r\n");
  EXPECT_EQ(parsed.settings.UnlimitedVis, 30);
  EXPECT_EQ(parsed.settings.UOM, "M") << "keys compare exactly, untrimmed";
  EXPECT_EQ(parsed.settings.MaxTurb, 120) << "halves to even";
  EXPECT_TRUE(parsed.settings.Wind);
  EXPECT_EQ(parsed.lines_read, 8);
}

// Wind starts out false, as the UOM=F case shows. Once a Wind line is present, any value but the
// exact text False turns it on, even an empty one.
TEST(ParseHostSettingsTest, OnlyExactlyFalseTurnsWindsOff) {
  const std::pair<const char*, bool> cases[] = {
      {"Wind=False", false}, {"Wind=false", true},  {"Wind=0", true},
      {"Wind=", true},       {"Wind=False ", true}, {"UOM=F", false},
  };
  for (const auto& [text, wind] : cases) {
    EXPECT_EQ(ParseHostSettings(text).settings.Wind, wind) << text;
  }
}

// A lone CR ends a line here. 99999 is refused, so 50 stays, and the blank in " 5" makes it no
// number, so 10 stays.
TEST(ParseHostSettingsTest, UnreadableNumbersKeepTheEarlierValue) {
  const HostSettings settings =
      ParseHostSettings(
          "UnlimitedVis=abc\rMaxTurb=50\rMaxTurb=99999\rUnlimitedVis=10\r"
          "UnlimitedVis= 5\r")
          .settings;
  EXPECT_EQ(settings.UnlimitedVis, 10);
  EXPECT_EQ(settings.MaxTurb, 50);
}

// A CR LF pair ends one line, so two pairs give two empty lines.
TEST(ParseHostSettingsTest, EmptyLinesCountAsRead) {
  const ParsedHostSettings parsed = ParseHostSettings("\r\n\r\n");
  EXPECT_EQ(parsed.lines_read, 2);
  EXPECT_EQ(parsed.settings.UOM, "");
  EXPECT_FALSE(parsed.settings.Wind);
  EXPECT_EQ(ParseHostSettings("").lines_read, 0);
}

}  // namespace
}  // namespace vantrel
