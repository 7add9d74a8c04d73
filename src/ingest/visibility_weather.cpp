#include "ingest/visibility_weather.h"

#include <optional>

#include "core/numbers.h"
#include "ingest/group_text.h"

namespace vantrel {

namespace {

using group_text::Find;
using group_text::Has;
using group_text::IsDigit;

// A round figure rather than 1609.344, so that 1600 reads as one mile and
// 0800 as half a mile.
constexpr double kMetresPerMile = 1600;
constexpr int32_t kCavokCloudBase = 24000;

// The value of a fraction group such as 3/4SM: the text before the "/" over
// the text between the "/" and the "SM" after it. A zero denominator counts
// as the numerator alone; a part that is not a number makes the whole group
// unreadable.
std::optional<double> ReadFraction(std::string_view group) {
  const size_t slash = Find(group, '/');
  if (slash == std::string_view::npos) return std::nullopt;
  const size_t miles = Find(group, "SM", slash + 1);
  if (miles == std::string_view::npos) return std::nullopt;
  const std::optional<double> numerator = ReadNumber(group.substr(0, slash));
  const std::optional<double> denominator =
      ReadNumber(group.substr(slash + 1, miles - slash - 1));
  if (!numerator || !denominator) return std::nullopt;
  if (*denominator == 0) return numerator;
  return *numerator / *denominator;
}

// 10SM, 1/4SM, M1/4SM (less than), P6SM (more than).
void DecodeStatuteMiles(std::string_view group, WeatherRow& row) {
  if (!IsDigit(group.front())) group.remove_prefix(1);
  if (Has(group, '/')) {
    if (const std::optional<double> miles = ReadFraction(group)) {
      row.Visibility = *miles;
    }
    return;
  }
  const size_t miles = Find(group, "SM");
  if (miles != std::string_view::npos) {
    ReadInto(group.substr(0, miles), row.Visibility);
  }
}

// A bare number: either whole miles before a fraction group, or metres.
void DecodeMilesOrMetres(double value, GroupCursor& cursor, WeatherRow& row) {
  const std::string_view next = cursor.Next();
  if (cursor.HasNext() && Has(next, "SM") && Has(next, '/')) {
    // Whole miles with a fraction that cannot be read stay whole miles.
    row.Visibility = value + ReadFraction(next).value_or(0);
    cursor.Advance();
    return;
  }
  // 9999 means 10 km or more, which the completion turns into "unlimited".
  row.Visibility = value == 9999 ? 100 : value / kMetresPerMile;
}

void ShiftByIntensity(std::string_view group, int16_t& precip) {
  if (Has(group, '-')) --precip;
  if (Has(group, '+')) ++precip;
}

}  // namespace

VisibilityOutcome DecodeVisibility(GroupCursor& cursor, WeatherRow& row) {
  const std::string_view group = cursor.Current();
  if (Has(group, "SM")) {
    DecodeStatuteMiles(group, row);
  } else if (const std::optional<double> value = ReadNumber(group)) {
    DecodeMilesOrMetres(*value, cursor, row);
  } else if (group == "CAVOK") {
    row.cl1Base = kCavokCloudBase;
    return VisibilityOutcome::kCavok;
  }
  return VisibilityOutcome::kDone;
}

void DecodePresentWeather(std::string_view group, WeatherRow& row) {
  row.VisibVary = true;
  if (Has(group, "TS")) {
    row.Thunder = true;
    row.Precip = 8;
    ShiftByIntensity(group, row.Precip);
  }
  // Drizzle and rain never lower a code from a higher band.
  if ((Has(group, "DZ") || Has(group, "BR")) && row.Precip <= 3) {
    row.Precip = 2;
    ShiftByIntensity(group, row.Precip);
  }
  if ((Has(group, "RA") || Has(group, "SN")) && row.Precip <= 6) {
    row.Precip = 5;
    ShiftByIntensity(group, row.Precip);
  }
  // Haze alone does not make the visibility vary.
  if (group == "HZ") row.VisibVary = false;
}

void CompleteVisibility(WeatherRow& row) {
  if (row.Visibility >= 10) row.Visibility += 10;
}

}  // namespace vantrel
