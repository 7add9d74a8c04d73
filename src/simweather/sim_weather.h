// One station's weather as it is handed to the simulator: the values of one
// Weather row, converted to the types the simulator library takes, and the
// cloud type codes derived from the row.
//
// Field names are the names of the Weather columns they come from.
#pragma once

#include <cstdint>

namespace vantrel {

struct SimWeather {
  // Temperature layers 0 to 3: feet above sea level, whole degrees as stored.
  int32_t t0Alt = 0;
  int32_t t0Deg = 0;
  int32_t t1alt = 0;
  int32_t t1Deg = 0;
  int32_t t2Alt = 0;
  int32_t t2Deg = 0;
  int32_t t3alt = 0;
  int32_t t3Deg = 0;

  // Cloud layers: heights in feet, coverage in oktas.
  int32_t cl1Base = 0;
  int32_t cl1Top = 0;
  int32_t Cl1Coverage = 0;
  int32_t Cl1Dev = 0;
  int32_t Cl1Icing = 0;
  double Cl1Turb = 0;
  int32_t cl2Base = 0;
  int32_t cl2Top = 0;
  int32_t Cl2Coverage = 0;
  int32_t Cl2Dev = 0;
  int32_t Cl2Icing = 0;
  double Cl2Turb = 0;

  // Surface wind: knots and degrees.
  int32_t w0Depth = 0;
  int32_t w0Spd = 0;
  int32_t w0Dir = 0;
  double w0Turb = 0;
  int32_t w0Gust = 0;

  // Wind layers 1 to 3.
  int32_t w1Base = 0;
  int32_t w1Top = 0;
  int32_t w1Spd = 0;
  int32_t w1Dir = 0;
  double w1Turb = 0;
  int32_t w1Gust = 0;
  int32_t w2Base = 0;
  int32_t w2Top = 0;
  int32_t w2Spd = 0;
  int32_t w2Dir = 0;
  double w2Turb = 0;
  int32_t w2Gust = 0;
  int32_t w3Base = 0;
  int32_t w3Top = 0;
  int32_t w3Spd = 0;
  int32_t w3Dir = 0;
  double w3Turb = 0;
  int32_t w3Gust = 0;

  double Pressure = 0;    // hectopascals
  double Visibility = 0;  // statute miles
  double Precip = 0;      // the simulator's precipitation level, 0 to 5

  bool operator==(const SimWeather&) const = default;
};

// The simulator's cloud type of each layer: 0 none, 8 cloud, 10 thunderstorm.
struct CloudTypes {
  int16_t Cloud1Type = 0;
  int16_t Cloud2Type = 0;

  bool operator==(const CloudTypes&) const = default;
};

}  // namespace vantrel
