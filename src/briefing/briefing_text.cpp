/*
 * Writes the body of a briefing from one weather row, with no database or shared state involved.
 * BriefingBody fixes the order of the sentences and joins pieces from the helpers, which format
 * their numbers through PlainDecimalText or FixedDecimalText. A missing number becomes empty text
 * while the fixed words around it stay, so a row without a temperature reads "Temperature is .".
 */
#include "briefing/briefing_text.h"

#include <cmath>

#include "briefing/number_text.h"

namespace vantrel {

namespace {

std::string Plain(const std::optional<double>& value) {
  return value ? PlainDecimalText(*value) : std::string();
}

// A cloud base shown above the station, rounded down; it can be negative.
std::string CloudHeight(const std::optional<double>& base, double elevation,
                        const BriefingUnits& units) {
  // Layer still writes its cover and unit around this empty text.
  if (!base) return {};
  // Base and elevation are both in feet, so they are subtracted before the conversion. A base of
  // 3000 over a station at 1026 is 1974 feet, or 602 with the metre factor 0.30497.
  return PlainDecimalText(
      std::floor((*base - elevation) * units.height_factor));
}

std::string Layer(std::string_view cover, const std::optional<double>& base,
                  double elevation, const BriefingUnits& units) {
  std::string text(cover);
  text += CloudHeight(base, elevation, units);
  text += units.height_unit;
  return text;
}

std::string FirstLayer(const BriefingRow& row, double elevation,
                       const BriefingUnits& units) {
  if (!row.Cl1Coverage) return {};
  const double cover = *row.Cl1Coverage;
  if (cover == 0) return " clear.";
  // The bounds leave no hole for fractions: 3.5 is scattered and 7.5 broken. A cover below 0 or
  // above 8 adds nothing after "Skies:".
  if (cover > 0 && cover < 4) {
    return Layer(" Scattered at ", row.cl1Base, elevation, units);
  }
  if (cover >= 4 && cover < 8) {
    return Layer(" Broken at ", row.cl1Base, elevation, units);
  }
  if (cover == 8) return Layer(" Overcast at ", row.cl1Base, elevation, units);
  return {};
}

// Any cover but none is a second layer, a negative one scattered.
std::string SecondLayer(const BriefingRow& row, double elevation,
                        const BriefingUnits& units) {
  if (!row.Cl2Coverage || *row.Cl2Coverage == 0) return {};
  const double cover = *row.Cl2Coverage;
  std::string text = "Second layer of clouds";
  if (cover < 4) {
    text += Layer(" Scattered at ", row.cl2Base, elevation, units);
  } else if (cover < 8) {
    text += Layer(" Broken at ", row.cl2Base, elevation, units);
  } else if (cover == 8) {
    text += Layer(" Overcast at ", row.cl2Base, elevation, units);
  }
  return text;
}

// Stored temperatures are whole degrees Fahrenheit rounded down from the
// reported Celsius; rounding to the nearest degree gives the reported value
// back, where rounding down again would show one degree less.
std::string Temperature(const BriefingRow& row, const BriefingUnits& units) {
  if (!row.t0Deg) return {};
  if (units.fahrenheit) return PlainDecimalText(*row.t0Deg);
  // A reported 11 Celsius is 51.8 Fahrenheit and stored as 51; that converts back to 10.56, which
  // rounds to 11.
  return PlainDecimalText(std::round((*row.t0Deg - 32) * 5 / 9));
}

std::string Visibility(const BriefingRow& row, const BriefingUnits& units,
                       int16_t unlimited_vis) {
  if (!row.Visibility) return {};
  // The cap is in miles and so comes before the conversion: 20 miles under a cap of 10 show as 16
  // kilometres.
  const double miles =
      *row.Visibility > unlimited_vis ? unlimited_vis : *row.Visibility;
  return PlainDecimalText(miles * units.distance_factor);
}

std::string Pressure(const BriefingRow& row, const BriefingUnits& units) {
  if (units.inches_of_mercury) {
    // 1013 hectopascals times 0.02953 is 29.91389, shown as 29.91.
    const std::string inches =
        row.Pressure ? FixedDecimalText(*row.Pressure * 0.02953, 2, 2) : "";
    return "Reported barometer is " + inches + ".";
  }
  // No decimals and at least four digits: 998 is shown as 0998.
  const std::string hectopascals =
      row.Pressure ? FixedDecimalText(*row.Pressure, 0, 4) : "";
  return "Reported pressure is " + hectopascals + ".";
}

std::string Precipitation(const BriefingRow& row) {
  if (!row.Precip) return {};
  const double code = *row.Precip;
  // The gap is part of the sentence, so a briefing without precipitation ends right after the
  // pressure.
  const std::string gap = kBriefingGap;
  if (code > 0 && code < 3) {
    return gap + "Scattered precipitation is in the area.";
  }
  if (code == 3 || code == 4) {
    return gap + "Moderate precipitation is reported.";
  }
  if (code == 5 || code == 6) {
    // In a closest-station briefing this names the station that was found, as the row is its own.
    return gap + row.ID + " Reports heavy rain in the area.";
  }
  if (code == 7 || code == 8) {
    return gap + "Weather Advisory: Thunderstorms are reported.";
  }
  if (code == 9) {
    return gap + "Severe Weather Warning: Watch for heavy thunderstorms.";
  }
  return {};
}

}  // namespace

std::string BriefingBody(const BriefingRow& row, double elevation,
                         const BriefingUnits& units, int16_t unlimited_vis) {
  std::string text = "Skies:";
  text += FirstLayer(row, elevation, units);
  text += kBriefingGap;
  // With no second layer this adds nothing, and the two gaps around it run together.
  text += SecondLayer(row, elevation, units);
  text += kBriefingGap;
  text += "Surface winds are " + Plain(row.w0Spd) + " knots from " +
          Plain(row.w0Dir) + " degrees." + kBriefingGap;
  text += "Temperature is " + Temperature(row, units) + "." + kBriefingGap;
  text += "Visibility is " + Visibility(row, units, unlimited_vis);
  text += units.distance_unit;
  text += kBriefingGap;
  text += Pressure(row, units);
  text += Precipitation(row);
  return text;
}

}  // namespace vantrel
