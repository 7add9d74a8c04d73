/*
 * Turns the temperature and pressure groups into t0Deg and Pressure, leaving a member as it was
 * when its digits cannot be read.
 */
#include "ingest/temperature_pressure.h"

#include <optional>

#include "core/numbers.h"
#include "ingest/group_text.h"

namespace vantrel {

namespace {

using group_text::Mid;

constexpr double kInchesOfMercuryPerHectopascal = 0.02953;

}  // namespace

void DecodeTemperature(std::string_view group, WeatherRow& row) {
  if (!group.starts_with('M')) {
    ReadInto(Mid(group, 1, 2), row.t0Deg);
    return;
  }
  // Mid counts from 1, so M05/M10 gives "05" here, which is negated to -5.
  if (const std::optional<double> degrees = ReadNumber(Mid(group, 2, 2))) {
    if (const std::optional<int16_t> below_zero = ToInt16(-*degrees)) {
      row.t0Deg = *below_zero;
    }
  }
}

void DecodePressure(std::string_view group, WeatherRow& row) {
  if (group.starts_with('A')) {
    int32_t hundredths_of_inch = 0;
    if (ReadInto(Mid(group, 2, 4), hundredths_of_inch)) {
      // A2992 gives 2992, then 29.92 inches, then about 1013.2 hectopascals.
      row.Pressure =
          hundredths_of_inch / 100.0 / kInchesOfMercuryPerHectopascal;
    }
  } else if (group.starts_with('Q')) {
    int32_t hectopascals = 0;
    if (ReadInto(Mid(group, 2, 4), hectopascals)) row.Pressure = hectopascals;
  }
}

}  // namespace vantrel
