#include "simweather/apply_weather.h"

namespace vantrel {

namespace {

// From this altitude up altimeters are set to standard pressure, so the
// station's own pressure is not the one the aircraft flies by.
constexpr double kFlightLevelAltitude = 18000;
constexpr double kStandardPressure = 1013.21;
constexpr double kHighestPressure = 1185;
constexpr double kLowestPressure = 847;
// A pressure below the lowest is taken as unreported rather than as a storm.
constexpr double kUnreportedPressure = 1013;
constexpr double kLowestVisibility = 0.0625;
constexpr double kRain = 1;
constexpr double kSnow = 2;
// Temperatures arrive as the load stores them, in degrees Fahrenheit.
constexpr int32_t kFreezingFahrenheit = 32;

void CapTurbulence(SimWeather& w, int16_t max_turb) {
  for (double* turb :
       {&w.Cl1Turb, &w.Cl2Turb, &w.w0Turb, &w.w1Turb, &w.w2Turb, &w.w3Turb}) {
    if (*turb > max_turb) *turb = max_turb;
  }
}

// Zero stands for "not set", so an override can never set a zero.
template <typename Value, typename Override>
void OverrideUnlessZero(Value& value, Override custom) {
  if (custom != 0) value = custom;
}

void OverrideTemperatures(SimWeather& w, const CustomWeather& custom) {
  if (!custom.CustomTempInUse) return;
  OverrideUnlessZero(w.t1Deg, custom.CustomT1Deg);
  OverrideUnlessZero(w.t1alt, custom.CustomT1Alt);
  OverrideUnlessZero(w.t2Deg, custom.CustomT2Deg);
  OverrideUnlessZero(w.t2Alt, custom.CustomT2Alt);
  OverrideUnlessZero(w.t3Deg, custom.CustomT3Deg);
  OverrideUnlessZero(w.t3alt, custom.CustomT3Alt);
}

// The pressure is sent with the temperatures, so its rules live here. The
// altitude is read once, before the first update of the application.
void SendTemperaturesAndPressure(SimWeather& w, const CustomWeather& custom,
                                 Tessmet& tessmet) {
  if (tessmet.get_alt() >= kFlightLevelAltitude) {
    w.Pressure = kStandardPressure;
  }
  if (w.Pressure > kHighestPressure) w.Pressure = kHighestPressure;
  OverrideTemperatures(w, custom);
  if (w.Pressure < kLowestPressure) w.Pressure = kUnreportedPressure;
  tessmet.upd_temps(w.t0Alt, w.t0Deg, w.t1alt, w.t1Deg, w.t2Alt, w.t2Deg,
                    w.t3alt, w.t3Deg, w.Pressure);
}

// The floor comes first, so a cap of 0 sends 0.
void SendVisibility(double visibility, int16_t unlimited_vis,
                    Tessmet& tessmet) {
  if (visibility < kLowestVisibility) visibility = kLowestVisibility;
  if (visibility > unlimited_vis) visibility = unlimited_vis;
  tessmet.upd_visib(visibility);
}

void SendClouds(const SimWeather& w, const CloudTypes& types,
                Tessmet& tessmet) {
  tessmet.upd_cloud2(w.cl2Base, w.cl2Top, w.Cl2Coverage, w.Cl2Dev,
                     types.Cloud2Type, w.Cl2Icing, w.Cl2Turb);
  tessmet.upd_cloud1(w.cl1Base, w.cl1Top, w.Cl1Coverage, w.Cl1Dev,
                     types.Cloud1Type, w.Cl1Icing, w.Cl1Turb);
}

// Negative overrides count as "not set" too: a speed or direction below zero
// means nothing to the simulator.
template <typename Value>
void OverrideIfPositive(Value& value, int16_t custom) {
  if (custom > 0) value = custom;
}

void OverrideWinds(SimWeather& w, const CustomWeather& custom) {
  if (!custom.CustomWindInUse) return;
  // The limit only ever lowers the surface speed.
  if (custom.CustomW0SpdLimit > 0 && custom.CustomW0SpdLimit < w.w0Spd) {
    w.w0Spd = custom.CustomW0SpdLimit;
  }
  OverrideIfPositive(w.w1Spd, custom.CustomW1Spd);
  OverrideIfPositive(w.w1Dir, custom.CustomW1Dir);
  OverrideIfPositive(w.w2Spd, custom.CustomW2Spd);
  OverrideIfPositive(w.w2Dir, custom.CustomW2Dir);
  OverrideIfPositive(w.w3Spd, custom.CustomW3Spd);
  OverrideIfPositive(w.w3Dir, custom.CustomW3Dir);
}

void SendWinds(const SimWeather& w, Tessmet& tessmet) {
  tessmet.upd_wind0(w.w0Depth, w.w0Spd, w.w0Dir, w.w0Turb, w.w0Gust);
  tessmet.upd_wind1(w.w1Base, w.w1Top, w.w1Spd, w.w1Dir, w.w1Turb, w.w1Gust);
  tessmet.upd_wind2(w.w2Base, w.w2Top, w.w2Spd, w.w2Dir, w.w2Turb, w.w2Gust);
  tessmet.upd_wind3(w.w3Base, w.w3Top, w.w3Spd, w.w3Dir, w.w3Turb, w.w3Gust);
}

}  // namespace

Result<void> ApplyWeather(SimWeather weather, const CloudTypes& cloud_types,
                          const ApplyLimits& limits, Tessmet& tessmet,
                          Frontend& frontend) {
  if (Result<void> opened = tessmet.Open(); !opened.ok()) return opened;
  CapTurbulence(weather, limits.settings.MaxTurb);
  frontend.ShowStatus("Weather Engine Active");
  SendTemperaturesAndPressure(weather, limits.custom, tessmet);
  SendVisibility(weather.Visibility, limits.settings.UnlimitedVis, tessmet);
  SendClouds(weather, cloud_types, tessmet);
  if (limits.settings.Wind) {
    OverrideWinds(weather, limits.custom);
    SendWinds(weather, tessmet);
  }
  const double kind = weather.t0Deg < kFreezingFahrenheit ? kSnow : kRain;
  tessmet.upd_RainSnow(weather.Precip, kind);
  return {};
}

}  // namespace vantrel
