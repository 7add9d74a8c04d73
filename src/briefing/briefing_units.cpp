#include "briefing/briefing_units.h"

namespace vantrel {

BriefingUnits ChooseUnits(std::string_view uom) {
  BriefingUnits units;
  if (uom == "M") {
    // The host product's own factor, kept so heights match what it shows.
    units.height_factor = 0.30497;
    units.height_unit = " metres.";
  }
  if (uom == "M" || uom == "F") {
    units.distance_factor = 1.6;
    units.distance_unit = " kilometres.";
  }
  if (uom == "U") {
    units.fahrenheit = true;
    units.inches_of_mercury = true;
  }
  return units;
}

}  // namespace vantrel
