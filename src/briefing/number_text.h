// Numbers as the briefing writes them: decimal text with a point and no
// thousands separator, never in exponent form, whatever the locale.
#pragma once

#include <string>

namespace vantrel {

// At most 15 significant digits, no trailing zeros, and no point for a whole
// number: 16, 1.2 (for 0.75 * 1.6), 2.5, -3. Negative zero is written 0 (a
// Celsius temperature rounded up from below zero). A value that is not finite
// gives an empty text.
std::string PlainDecimalText(double value);

// Rounded half away from zero to `decimals` places and written with exactly
// that many, with leading zeros up to `min_integer_digits` digits before the
// point: (29.9199, 2, 2) gives 29.92, (998, 0, 4) gives 0998. Rounding works
// on the value's 15-digit decimal form, so 2.675 rounds to 2.68 although its
// binary value lies just below. A value that is not finite gives an empty
// text.
std::string FixedDecimalText(double value, int decimals,
                             int min_integer_digits);

}  // namespace vantrel
