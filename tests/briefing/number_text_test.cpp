/*
 * Checks the two ways numbers are written in a briefing: plain, with as many digits as needed, and
 * fixed, with set decimals and a padded whole part. Both give an empty text for infinity.
 */
#include "briefing/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vantrel {
namespace {

struct PlainCase {
  double value;
  std::string text;
};

// Cutting at 15 digits hides binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and gives
// 0.3. Longer whole numbers are filled up with zeros, and negative zero loses its sign.
TEST(PlainDecimalTextTest, FifteenSignificantDigitsWithoutExponent) {
  const std::vector<PlainCase> cases = {
      {16, "16"},
      {10 * 1.6, "16"},
      {0.75 * 1.6, "1.2"},  // 1.2000000000000002 in binary
      {2.5, "2.5"},
      {0, "0"},
      {-0.0, "0"},
      {-3, "-3"},
      {270, "270"},
      {0.00001, "0.00001"},
      {1e16, "10000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {-2.0 / 3, "-0.666666666666667"},
      {std::numeric_limits<double>::infinity(), ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
  };
  for (const PlainCase& c : cases) {
    EXPECT_EQ(PlainDecimalText(c.value), c.text) << c.value;
  }
}

struct FixedCase {
  double value;
  int decimals;
  int min_integer_digits;
  std::string text;
};

// 2.675 is stored slightly below its written value but still gives 2.68, so halves are judged by
// the decimal digits. The sign is not counted in the padding, as in -0013, and it disappears when
// all digits are zero.
TEST(FixedDecimalTextTest, RoundsHalfAwayFromZeroAndPadsTheWholePart) {
  const std::vector<FixedCase> cases = {
      {1013.21 * 0.02953, 2, 2, "29.92"},
      {500 * 0.02953, 2, 2, "14.77"},  // 14.765 is just below in binary
      {2.675, 2, 2, "02.68"},
      {100 * 0.02953, 2, 2, "02.95"},
      {0, 2, 2, "00.00"},
      {9.995, 2, 2, "10.00"},
      {99.999, 2, 2, "100.00"},
      {-1.005, 2, 2, "-01.01"},
      {-0.001, 2, 2, "00.00"},
      {1013.21, 0, 4, "1013"},
      {998, 0, 4, "0998"},
      {1012.5, 0, 4, "1013"},
      {1013.5, 0, 4, "1014"},
      {-12.5, 0, 4, "-0013"},
      {12345, 0, 4, "12345"},
      {0.4, 0, 4, "0000"},
      {std::numeric_limits<double>::infinity(), 0, 4, ""},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(FixedDecimalText(c.value, c.decimals, c.min_integer_digits),
              c.text)
        << c.value;
  }
}

}  // namespace
}  // namespace vantrel
