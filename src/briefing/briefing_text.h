// The sentences of a briefing, made from the stored weather of one station:
// sky condition with cloud heights above the station, surface wind,
// temperature, visibility, pressure and a precipitation or thunderstorm
// sentence, separated by gaps of eight spaces for the ticker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "briefing/briefing_units.h"

namespace vantrel {

// A gap between the sentences on the ticker.
inline constexpr const char* kBriefingGap = "        ";

// The fields of a Weather row the briefing reads. An empty field (NULL in
// the table) is nothing here: its number is left out of its sentence and a
// choice that depends on it takes none of its branches.
struct BriefingRow {
  std::string ID;
  std::optional<double> Cl1Coverage;
  std::optional<double> cl1Base;  // feet above sea level
  std::optional<double> Cl2Coverage;
  std::optional<double> cl2Base;
  std::optional<double> w0Spd;       // knots
  std::optional<double> w0Dir;       // degrees
  std::optional<double> t0Deg;       // degrees Fahrenheit
  std::optional<double> Visibility;  // statute miles
  std::optional<double> Pressure;    // hectopascals
  std::optional<double> Precip;      // the stored code 0 to 9
};

// Everything after the header: the sky label and the first layer, a gap, the
// second layer, a gap, wind, temperature, visibility, a gap, pressure and the
// precipitation sentence. `elevation` is the station's height in feet, which
// the cloud heights are shown above; `unlimited_vis` caps the visibility
// shown, in statute miles.
std::string BriefingBody(const BriefingRow& row, double elevation,
                         const BriefingUnits& units, int16_t unlimited_vis);

}  // namespace vantrel
