/*
 * Pins down how text becomes a number in a settings or weather member. ReadNumber takes plain
 * decimal text or gives nothing, RoundHalfEven picks the whole number, and ToInt16 and ToInt32
 * refuse what falls outside their range. ReadInto is checked over the whole path from text to
 * member, which it changes only on success.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {
namespace {

struct NumberCase {
  std::string text;
  std::optional<double> value;
};

// The whole text must be the number. A sign and a point are allowed, with a digit on at least one
// side of the point; blanks, exponents and trailing letters are not. Leading zeros do not mean
// octal: 0800 is 800.
TEST(ReadNumberTest, TellsNumbersFromOtherText) {
  const NumberCase cases[] = {
      {"0800", 800},
      {"10", 10},
      {"29.92", 29.92},
      {"-3", -3},
      {"+7", 7},
      {".5", 0.5},
      {"1.", 1},
      {"000", 0},
      {"1/4", {}},
      {"9999NDV", {}},
      {"//", {}},
      {"", {}},
      {"M05", {}},
      {" 5", {}},
      {"5 ", {}},
      {"1.2.3", {}},
      {"-", {}},
      {".", {}},
      {"1e3", {}},
      {"0x10", {}},
      {"12KT", {}},
      {"\xff\xfe", {}},
      {"123456789", 123456789},
      {"1234567890", 1234567890},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(ReadNumber(c.text), c.value) << "text: \"" << c.text << "\"";
  }
}

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, double> cases[] = {
      {0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},     {-0.5, 0}, {-1.5, -2},
      {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-10.4, -10}, {7, 7},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(RoundHalfEven(value), expected) << value;
  }
}

// 12.5 becomes the even 12, and each refused text leaves the last good value in place.
TEST(ReadIntoTest, WholeNumberMembersRoundAndKeepTheirValueOnFailure) {
  int16_t member = 27;
  EXPECT_TRUE(ReadInto("0800", member));
  EXPECT_EQ(member, 800);
  EXPECT_TRUE(ReadInto("12.5", member));
  EXPECT_EQ(member, 12);
  EXPECT_FALSE(ReadInto("//", member));
  EXPECT_EQ(member, 12);
  EXPECT_FALSE(ReadInto("40000", member)) << "outside a 16-bit integer";
  EXPECT_EQ(member, 12);
  EXPECT_TRUE(ReadInto("-32768", member));
  EXPECT_EQ(member, -32768);

  int32_t wide = 5;
  EXPECT_TRUE(ReadInto("40000", wide));
  EXPECT_EQ(wide, 40000);
  EXPECT_FALSE(ReadInto("99999999999", wide));
  EXPECT_EQ(wide, 40000);

  double real = 1000;
  EXPECT_FALSE(ReadInto("Q1O13", real));
  EXPECT_EQ(real, 1000);
  EXPECT_TRUE(ReadInto("1013.5", real));
  EXPECT_EQ(real, 1013.5);
}

// The range is tested after rounding, so -32768.5, itself below the 16-bit minimum, still fits.
// NaN gives no integer.
TEST(ToIntTest, RangeLimitsAreExact) {
  EXPECT_EQ(ToInt16(32767.4), 32767);
  EXPECT_EQ(ToInt16(32767.5), std::nullopt) << "rounds to 32768";
  EXPECT_EQ(ToInt16(-32768.5), -32768) << "halves go to the even neighbour";
  EXPECT_EQ(ToInt32(2147483647.0), 2147483647);
  EXPECT_EQ(ToInt32(2147483648.0), std::nullopt);
  EXPECT_EQ(ToInt32(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

}  // namespace
}  // namespace vantrel
