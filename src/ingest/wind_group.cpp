#include "ingest/wind_group.h"

#include <optional>

#include "core/numbers.h"
#include "ingest/group_text.h"

namespace vantrel {

namespace {

using group_text::Has;
using group_text::IsDigit;
using group_text::Mid;

constexpr double kKnotsPerMetrePerSecond = 1.943844;
constexpr double kKnotsPerKilometrePerHour = 0.539957;

// Readers of w0Spd take it as knots, so other units are converted here.
double KnotsPerUnit(std::string_view group) {
  if (Has(group, "KT")) return 1.0;
  if (Has(group, "MPS")) return kKnotsPerMetrePerSecond;
  return kKnotsPerKilometrePerHour;
}

// The speed follows the three direction characters: two digits, or three when
// the wind is 100 knots or more (18010G20KT is 10, 180120KT is 120).
std::string_view SpeedText(std::string_view group) {
  const std::string_view three = Mid(group, 4, 3);
  const bool three_digits = three.size() == 3 && IsDigit(three[0]) &&
                            IsDigit(three[1]) && IsDigit(three[2]);
  return three_digits ? three : Mid(group, 4, 2);
}

}  // namespace

bool IsWindGroup(std::string_view group) {
  // One pass for KT, KPH and MPS: the search runs on every early group.
  for (size_t i = 0; i + 1 < group.size(); ++i) {
    const std::string_view rest = group.substr(i);
    if (rest.starts_with("KT") || rest.starts_with("KPH") ||
        rest.starts_with("MPS")) {
      return true;
    }
  }
  return false;
}

void DecodeWind(std::string_view group, WeatherRow& row) {
  if (Has(group, "RB")) {
    row.w0Dir = 0;  // VRB: the direction varies.
  } else {
    ReadInto(Mid(group, 1, 3), row.w0Dir);
  }
  if (const std::optional<double> speed = ReadNumber(SpeedText(group))) {
    if (const std::optional<int16_t> knots =
            ToInt16(*speed * KnotsPerUnit(group))) {
      row.w0Spd = *knots;
    }
  }
  row.w0Gust = Has(group, 'G') ? 1 : 0;
}

}  // namespace vantrel
