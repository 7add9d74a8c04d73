/*
 * Writes doubles as decimal text without an exponent. ToDecimalParts rounds a value to 15
 * significant digits and splits them at the decimal point; PlainDecimalText joins the parts as
 * they are, while FixedDecimalText rounds again, on the digits, to a set number of places. An
 * infinity or NaN gives empty text from both.
 */
#include "briefing/number_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace vantrel {

namespace {

constexpr int kSignificantDigits = 15;

// The magnitude of a value cut into the digits before and after the point,
// from its 15-significant-digit decimal form.
struct DecimalParts {
  bool negative = false;
  std::string whole;     // at least one digit, no leading zeros but a lone 0
  std::string fraction;  // no trailing zeros
};

std::string StripLeadingZeros(std::string digits) {
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  return digits.substr(first);
}

std::optional<DecimalParts> ToDecimalParts(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  // The precision counts only the digits after the point, hence one less.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view text(buffer, result.ptr - buffer);
  // d.dddddddddddddde[+-]xx
  const size_t e = text.find('e');
  std::string digits(text.substr(0, 1));
  digits += text.substr(2, e - 2);
  int exponent = 0;
  std::string_view exponent_text = text.substr(e + 1);
  // std::from_chars takes a minus sign but no plus, and would leave the exponent at 0.
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(),
                  exponent_text.data() + exponent_text.size(), exponent);

  DecimalParts parts;
  // 1234.5 has exponent 3 and splits after 4 digits; 0.05 has exponent -2, so point is -1 and one
  // zero goes before its digits.
  const int point = exponent + 1;  // digits before the point
  const int count = static_cast<int>(digits.size());
  if (point <= 0) {
    parts.whole = "0";
    parts.fraction = std::string(-point, '0') + digits;
  } else if (point >= count) {
    parts.whole = digits + std::string(point - count, '0');
  } else {
    parts.whole = digits.substr(0, point);
    parts.fraction = digits.substr(point);
  }
  parts.whole = StripLeadingZeros(parts.whole);
  const size_t last = parts.fraction.find_last_not_of('0');
  parts.fraction.resize(last == std::string::npos ? 0 : last + 1);
  // A negative zero loses its sign here.
  parts.negative =
      std::signbit(value) && (parts.whole != "0" || !parts.fraction.empty());
  return parts;
}

// Adds one to the last digit of a run of decimal digits.
void Increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Reached only when each digit was a 9 and is now 0: 999 becomes 1000.
  digits.insert(digits.begin(), '1');
}

bool AllZeros(std::string_view digits) {
  return digits.find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

std::string PlainDecimalText(double value) {
  const std::optional<DecimalParts> parts = ToDecimalParts(value);
  if (!parts) return {};
  std::string text = parts->negative ? "-" : "";
  text += parts->whole;
  if (!parts->fraction.empty()) text += "." + parts->fraction;
  return text;
}

std::string FixedDecimalText(double value, int decimals,
                             int min_integer_digits) {
  const std::optional<DecimalParts> parts = ToDecimalParts(value);
  if (!parts) return {};
  const size_t places = static_cast<size_t>(decimals);
  std::string fraction = parts->fraction;
  // Only the first dropped digit decides. The digits carry no sign, so halves round away from
  // zero.
  const bool round_up = fraction.size() > places && fraction[places] >= '5';
  fraction.resize(places, '0');
  std::string digits = parts->whole + fraction;
  if (round_up) Increment(digits);
  // Cut from the right, because Increment may have added a digit: 9.996 to two places goes from
  // 999 to 1000 and gives 10.00.
  std::string whole = digits.substr(0, digits.size() - places);
  fraction = digits.substr(digits.size() - places);
  if (whole.size() < static_cast<size_t>(min_integer_digits)) {
    whole.insert(0, static_cast<size_t>(min_integer_digits) - whole.size(),
                 '0');
  }
  // The sign is settled after rounding, so -0.001 to two places is 0.00 without a minus.
  const bool negative = parts->negative && !AllZeros(digits);
  std::string text = negative ? "-" : "";
  text += whole;
  if (places > 0) text += "." + fraction;
  return text;
}

}  // namespace vantrel
