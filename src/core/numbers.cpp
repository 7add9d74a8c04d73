/*
 * Converts text to numbers in two stages: the text becomes a double, then whole-number targets
 * round it and check its range. Short runs of digits take a quick path, and other text must pass a
 * check of its form before the library parses it. Members are written only after every stage has
 * succeeded, which is why a failed read leaves them alone.
 */
#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when `text` is [sign] digits [. digits] with at least one digit.
bool LooksLikeNumber(std::string_view text) {
  // This check is needed because from_chars alone would also take "inf", "nan" and exponents such
  // as "1e5".
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

template <typename Int>
std::optional<Int> ToInt(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = RoundHalfEven(value);
  // The range is tested after rounding and before the cast, as casting a double that does not fit
  // is undefined. For int16_t, 32767.4 rounds to 32767 and is stored, while 32767.5 rounds to
  // 32768 and is refused.
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::nullopt;
  }
  return static_cast<Int>(rounded);
}

template <typename Int>
bool ReadIntInto(std::string_view text, Int& member) {
  const std::optional<double> value = ReadNumber(text);
  if (!value) return false;
  const std::optional<Int> whole = ToInt<Int>(*value);
  if (!whole) return false;
  member = *whole;
  return true;
}

// Most numbers in reports are a few plain digits; their value is exact
// without the general conversion.
std::optional<double> ReadShortDigits(std::string_view text) {
  // Nine digits reach at most 999999999, which fits int32_t; a tenth could overflow the sum below.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return static_cast<double>(value);
}

}  // namespace

std::optional<double> ReadNumber(std::string_view text) {
  if (const std::optional<double> digits = ReadShortDigits(text)) {
    return digits;
  }
  if (!LooksLikeNumber(text)) return std::nullopt;
  // from_chars takes no leading plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

double RoundHalfEven(double value) {
  const double down = std::floor(value);
  const double fraction = value - down;
  if (fraction < 0.5) return down;
  if (fraction > 0.5) return down + 1;
  // An exact half goes to whichever neighbour is even. For -2.5, down is -3 and the fraction 0.5;
  // fmod gives -1, not 0, so the result is -2.
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::optional<int16_t> ToInt16(double value) { return ToInt<int16_t>(value); }
std::optional<int32_t> ToInt32(double value) { return ToInt<int32_t>(value); }

bool ReadInto(std::string_view text, double& member) {
  const std::optional<double> value = ReadNumber(text);
  if (!value) return false;
  member = *value;
  return true;
}

bool ReadInto(std::string_view text, int16_t& member) {
  return ReadIntInto(text, member);
}

bool ReadInto(std::string_view text, int32_t& member) {
  return ReadIntInto(text, member);
}

}  // namespace vantrel
