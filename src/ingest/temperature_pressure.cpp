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
  if (const std::optional<double> degrees = ReadNumber(Mid(group, 2, 2))) {
    if (const std::optional<int16_t> below = ToInt16(-*degrees)) {
      row.t0Deg = *below;
    }
  }
}

void DecodePressure(std::string_view group, WeatherRow& row) {
  int32_t value = 0;
  if (group.starts_with('A')) {
    if (ReadInto(Mid(group, 2, 4), value)) {
      row.Pressure = value / 100.0 / kInchesOfMercuryPerHectopascal;
    }
  } else if (group.starts_with('Q')) {
    if (ReadInto(Mid(group, 2, 4), value)) row.Pressure = value;
  }
}

}  // namespace vantrel
