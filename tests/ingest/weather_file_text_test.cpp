/*
 * Checks WeatherTextOf, which removes commas from a weather text, each with one blank that follows
 * it, through a table of texts and expected results.
 */
#include "ingest/weather_file_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct CommaCase {
  const char* name;
  std::string text;
  std::string expected;
};

class WeatherTextOfTest : public ::testing::TestWithParam<CommaCase> {};

TEST_P(WeatherTextOfTest, DropsCommasAndTheBlankAfterEach) {
  EXPECT_EQ(WeatherTextOf(GetParam().text), GetParam().expected);
}

std::string TenCrLines(const std::string& line) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += line + "\r\n";
  return text;
}

// Ten CR LF line ends are enough for a text to come back unchanged, commas included, while one
// with two CRs is still repaired. A line end after a comma stays, as only a blank goes with it:
// "161151Z,\nEGLL" keeps its break.
INSTANTIATE_TEST_SUITE_P(
    Texts, WeatherTextOfTest,
    ::testing::Values(
        CommaCase{"NoComma", "KATL 161151Z\nEGLL\n", "KATL 161151Z\nEGLL\n"},
        CommaCase{"CommaAndBlank", "KATL, 161151Z,\nEGLL\n",
                  "KATL161151Z\nEGLL\n"},
        CommaCase{"SecondBlankStays", "A,  B", "A B"},
        CommaCase{"CommasInARow", "A,,B, ,C", "ABC"},
        CommaCase{"CommaBlankComma", "A, ,B", "AB"},
        CommaCase{"OnlyCommas", ",,,", ""},
        CommaCase{"LastCharacter", "A,", "A"},
        CommaCase{"FirstCharacter", ", A", "A"},
        CommaCase{"TenCrLinesStayAsTheyAre", TenCrLines("A, B"),
                  TenCrLines("A, B")},
        CommaCase{"NineCrLinesAreRepaired", "A, B\rC\r", "AB\rC\r"}),
    [](const ::testing::TestParamInfo<CommaCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace vantrel
