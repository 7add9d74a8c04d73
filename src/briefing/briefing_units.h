// The units of a briefing, chosen once per briefing from the host product's
// unit-of-measure setting.
#pragma once

#include <string_view>

namespace vantrel {

struct BriefingUnits {
  double height_factor = 1;  // feet to the unit shown
  std::string_view height_unit = " feet.";
  double distance_factor = 1;  // statute miles to the unit shown
  std::string_view distance_unit = " miles.";
  bool fahrenheit = false;         // otherwise Celsius
  bool inches_of_mercury = false;  // otherwise hectopascals
};

// "M" metres and kilometres, "F" feet and kilometres, "U" feet, miles,
// Fahrenheit and inches of mercury; anything else feet and miles with Celsius
// and hectopascals. The setting is compared exactly, case included.
BriefingUnits ChooseUnits(std::string_view uom);

}  // namespace vantrel
