// One row of the Weather table: the decoded report of one station and the
// layers the second pass of a load derives from it.
//
// Member names are the column names, mixed case and all (cl1Base beside
// Cl1Coverage, t1alt beside t2Alt), because that is how a reader maps the code
// to the table. Heights are feet above the station until the second pass adds
// the station's elevation; temperatures are whole degrees Celsius until the
// second pass converts those of stations that report in Celsius.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

struct WeatherRow {
  // Written by the decoder and the row store.
  std::string ID;
  std::string Observation = "METAR";
  int16_t Time = 0;
  int32_t cl1Base = 0;
  int32_t cl1Top = 0;
  std::string cl1CoverCode = " ";
  int32_t Cl1Coverage = 0;
  int32_t cl2Base = 0;
  int32_t cl2Top = 0;
  std::string cl2CoverCode = " ";
  int32_t Cl2Coverage = 0;
  double Visibility = 100;
  double Pressure = 1000;
  int16_t Dew = 0;
  int16_t t0Deg = 27;
  int16_t w0Dir = 0;
  int16_t w0Spd = 0;
  int16_t w0Gust = 0;
  double Altimeter = 30.0;
  bool VisibVary = false;
  bool Thunder = false;
  int16_t Precip = 0;

  // Written by the second pass.
  double Cl1Turb = 0;
  double Cl2Turb = 0;
  int16_t Cl1Icing = 0;
  int16_t Cl2Icing = 0;
  int16_t Cl1Dev = 0;
  int16_t Cl2Dev = 0;
  int32_t w0Depth = 0;
  double w0Turb = 0;
  int32_t w1Base = 0;
  int32_t w1Top = 0;
  int32_t w2Base = 0;
  int32_t w2Top = 0;
  int32_t w3Base = 0;
  int32_t w3Top = 0;
  int16_t w1Spd = 0;
  int16_t w2Spd = 0;
  int16_t w3Spd = 0;
  int16_t w1Dir = 0;
  int16_t w2Dir = 0;
  int16_t w3Dir = 0;
  int16_t w1Gust = 0;
  int16_t w2Gust = 0;
  int16_t w3Gust = 0;
  double w1Turb = 0;
  double w2Turb = 0;
  double w3Turb = 0;
  int32_t t0Alt = 0;
  int32_t t1alt = 0;
  int32_t t2Alt = 0;
  int32_t t3alt = 0;
  int16_t t1Deg = 0;
  int16_t t2Deg = 0;
  int16_t t3Deg = 0;

  // When the report was observed, in seconds since 1970 UTC, from its time
  // group; none when the report gave no readable time. Not one of the
  // design's columns: Time stays 0, as stored files expect.
  std::optional<int64_t> ReportTime;
};

}  // namespace vantrel
