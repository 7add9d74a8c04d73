// Reading numbers out of report and settings text, and storing them into
// whole-number members.
//
// A text is a number when it is an optional sign, digits, and at most one
// decimal point with at least one digit in all ("0800", "-3", "29.92", ".5").
// Anything else ("1/4", "9999NDV", "//", "", "M05", " 5") cannot be read, and
// the member it was meant for keeps the value it had. Whole-number members take
// the value rounded to the nearest whole number, halves to the even neighbour,
// and a value outside the member's range cannot be stored either.
//
// None of these allocate: the decoder calls them for every group of every
// report.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

// The value of `text` as a decimal number, or nothing when it is not one.
std::optional<double> ReadNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);

// The value rounded half to even, or nothing when it falls outside the type's
// range (or is not finite).
std::optional<int16_t> ToInt16(double value);
std::optional<int32_t> ToInt32(double value);

// Reads `text` into `member`; returns false and leaves `member` unchanged when
// the text cannot be read or the value does not fit.
bool ReadInto(std::string_view text, double& member);
bool ReadInto(std::string_view text, int16_t& member);
bool ReadInto(std::string_view text, int32_t& member);

}  // namespace vantrel
