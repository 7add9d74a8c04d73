// Tessmet for FlightGear: the entry points of the simulator weather library,
// answered through the JSON interface of FlightGear's HTTP server on
// 127.0.0.1. Positions are read from /position, weather is written to
// FlightGear's weather configuration in /environment, with its own
// METAR-driven updates switched off (flightgear_link.h says how the weather
// stays written).
//
// The interface has no error result, so a position that cannot be read (no
// FlightGear listening, no answer in time) is NaN, which the program reports
// as "no simulator position". An update returns at once: its writes are
// sent beside the caller (weather_sender.h), and those that cannot be sent
// now reach FlightGear when it can be reached again.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/simulator_settings.h"
#include "flightgear_link.h"
#include "library_folder.h"
#include "simweather/tessmet_abi.h"

#define TESSMET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fg = vantrel::flightgear;
using fg::Aloft;
using fg::PropertyWrite;
using Writes = std::vector<PropertyWrite>;

constexpr const char* kBoundary = "/environment/config/boundary/entry[0]/";
constexpr double kMetresPerStatuteMile = 1609.344;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kHectopascalsPerInchOfMercury = 33.8638866667;
// The turbulence of a layer that FlightGear shows as its strongest: the
// user's customary turbulence cap.
constexpr double kStrongestTurbulence = 100;
// FlightGear keeps a temperature written to an entry only below its
// tropopause, 11,000 m (36,089 ft); above it the entry's temperature is
// recomputed from FlightGear's standard stratosphere whatever is written.
constexpr double kTropopauseMetres = 11000;
// Nor is FlightGear's air ever colder than its stratosphere: a colder
// temperature written becomes this one.
constexpr double kColdestCelsius = -56.5;

using vantrel::tessmet_library::LibraryFolder;

double Celsius(int32_t fahrenheit) { return (fahrenheit - 32) * 5.0 / 9.0; }

// The temperature as FlightGear holds it.
double Temperature(double celsius) {
  return std::max(celsius, kColdestCelsius);
}

bool KeepsTemperatureAt(double elevation_ft) {
  return elevation_ft * kMetresPerFoot < kTropopauseMetres;
}

// METAR's cover classes: FEW 1-2 oktas, SCT 3-4, BKN 5-7, OVC 8.
const char* CoverageWord(double oktas) {
  if (oktas < 0.5) return "clear";
  if (oktas < 2.5) return "few";
  if (oktas < 4.5) return "scattered";
  if (oktas < 7.5) return "broken";
  return "overcast";
}

double TurbulenceNorm(double turbulence) {
  return std::clamp(turbulence / kStrongestTurbulence, 0.0, 1.0);
}

std::string Boundary(const char* name) { return std::string(kBoundary) + name; }

std::string CloudLayer(int layer) {
  return "/environment/clouds/layer[" + std::to_string(layer) + "]/";
}

struct TemperatureLayer {
  double altitude_ft;
  double celsius;
};
using TemperatureLayers = std::array<TemperatureLayer, 4>;

// The temperature at `altitude` between the given layers, held at the
// lowest and highest layer beyond them.
double TemperatureAt(const TemperatureLayers& layers, double altitude) {
  if (altitude <= layers.front().altitude_ft) return layers.front().celsius;
  for (size_t i = 1; i < layers.size(); ++i) {
    const TemperatureLayer& low = layers[i - 1];
    const TemperatureLayer& high = layers[i];
    if (altitude <= high.altitude_ft) {
      const double span = high.altitude_ft - low.altitude_ft;
      if (span <= 0) return high.celsius;
      return low.celsius +
             (high.celsius - low.celsius) * (altitude - low.altitude_ft) / span;
    }
  }
  return layers.back().celsius;
}

class Simulator {
 public:
  explicit Simulator(const vantrel::SimulatorSettings& settings)
      : link_(settings) {}

  fg::FlightGearLink& link() { return link_; }

  void Temperatures(const TemperatureLayers& layers, double pressure) {
    temperatures_ = layers;
    pressure_inhg_ = pressure / kHectopascalsPerInchOfMercury;
    Writes writes = {
        {Boundary("temperature-degc"), Temperature(layers[0].celsius)},
        {Boundary("pressure-sea-level-inhg"), *pressure_inhg_}};
    // The entries aloft keep their heights until the winds move them.
    const std::array<double, fg::kAloftEntries> heights = link_.AloftHeights();
    for (int entry = 0; entry < fg::kAloftEntries; ++entry) {
      if (!std::isnan(heights[entry])) {
        AloftTemperature(writes, entry, heights[entry]);
      }
    }
    AloftPressure(writes);
    link_.Write(writes);
  }

  // One aloft entry at `elevation` with a layer's wind, and the temperature
  // the last temperature layers give there.
  void AloftWind(Writes& writes, int entry, double elevation, int32_t speed,
                 double direction, double turbulence) {
    const std::string at = Aloft(entry);
    writes.insert(writes.end(), {{at + "elevation-ft", elevation},
                                 {at + "wind-speed-kt", speed},
                                 {at + "wind-from-heading-deg", direction},
                                 {at + "turbulence/magnitude-norm",
                                  TurbulenceNorm(turbulence)}});
    AloftTemperature(writes, entry, elevation);
  }

  // FlightGear keeps the pressure at an entry's height when its temperature
  // is written, and moves the entry's sea-level pressure instead; the
  // sea-level pressure of the column aloft, written to its first entry
  // (FlightGear hands it to them all), therefore goes after the
  // temperatures.
  void AloftPressure(Writes& writes) const {
    if (pressure_inhg_) {
      writes.push_back({Aloft(0) + "pressure-sea-level-inhg", *pressure_inhg_});
    }
  }

 private:
  void AloftTemperature(Writes& writes, int entry, double elevation) const {
    if (!temperatures_ || !KeepsTemperatureAt(elevation)) return;
    writes.push_back({Aloft(entry) + "temperature-degc",
                      Temperature(TemperatureAt(*temperatures_, elevation))});
  }

  fg::FlightGearLink link_;
  std::optional<TemperatureLayers> temperatures_;
  std::optional<double> pressure_inhg_;
};

std::mutex simulator_mutex;

// The one simulator connection, made at the first call from the settings
// file beside the library.
Simulator& TheSimulator() {
  static Simulator simulator(vantrel::ReadSimulatorSettings(LibraryFolder()));
  return simulator;
}

// Runs `act` on the simulator, one call at a time. No exception reaches a C
// caller: a position that cannot be read is NaN, an update is dropped.
template <typename Act>
double ReadWith(Act act) {
  try {
    std::lock_guard<std::mutex> lock(simulator_mutex);
    return act(TheSimulator());
  } catch (...) {
    return std::nan("");
  }
}

template <typename Act>
void UpdateWith(Act act) {
  ReadWith([&act](Simulator& simulator) {
    act(simulator);
    return 0.0;
  });
}

double Position(fg::PositionValue which) {
  return ReadWith([which](Simulator& s) { return s.link().Read(which); });
}

void Cloud(int layer, int32_t base, int32_t top, double coverage) {
  UpdateWith([&](Simulator& simulator) {
    const std::string at = CloudLayer(layer);
    if (coverage < 0.5 || base <= 0) {
      simulator.link().Write({{at + "coverage", "clear"}});
      return;
    }
    simulator.link().Write({{at + "coverage", CoverageWord(coverage)},
                            {at + "elevation-ft", base},
                            {at + "thickness-ft", std::max(top - base, 0)}});
  });
}

// The layers of wind aloft fill the entries from `first` on, at the given
// heights, and the column's sea-level pressure follows their temperatures.
void WindAloft(int first, std::initializer_list<double> elevations,
               int32_t speed, double direction, double turbulence) {
  UpdateWith([&](Simulator& s) {
    Writes writes;
    int entry = first;
    for (const double elevation : elevations) {
      s.AloftWind(writes, entry++, elevation, speed, direction, turbulence);
    }
    s.AloftPressure(writes);
    s.link().Write(writes);
  });
}

}  // namespace

TESSMET_EXPORT double get_curr_lat() {
  return Position(fg::PositionValue::kLatitude);
}

TESSMET_EXPORT double get_curr_lon() {
  return Position(fg::PositionValue::kLongitude);
}

TESSMET_EXPORT double get_alt() {
  return Position(fg::PositionValue::kAltitude);
}

TESSMET_EXPORT void upd_temps(int32_t t0Alt, int32_t t0Deg, int32_t t1alt,
                              int32_t t1Deg, int32_t t2Alt, int32_t t2Deg,
                              int32_t t3alt, int32_t t3Deg, double pressure) {
  const TemperatureLayers layers{{
      {static_cast<double>(t0Alt), Celsius(t0Deg)},
      {static_cast<double>(t1alt), Celsius(t1Deg)},
      {static_cast<double>(t2Alt), Celsius(t2Deg)},
      {static_cast<double>(t3alt), Celsius(t3Deg)},
  }};
  UpdateWith([&](Simulator& s) { s.Temperatures(layers, pressure); });
}

TESSMET_EXPORT void upd_visib(double visibility) {
  UpdateWith([&](Simulator& s) {
    s.link().Write(
        {{Boundary("visibility-m"), visibility * kMetresPerStatuteMile}});
  });
}

// Layer 1 is FlightGear's first cloud layer, layer 2 its second. Deviation,
// cloud type, icing and the cloud's turbulence have no place there.
TESSMET_EXPORT void upd_cloud1(int32_t base, int32_t top, double coverage,
                               int32_t, int32_t, int32_t, double) {
  Cloud(0, base, top, coverage);
}

TESSMET_EXPORT void upd_cloud2(int32_t base, int32_t top, double coverage,
                               int32_t, int32_t, int32_t, double) {
  Cloud(1, base, top, coverage);
}

// FlightGear's surface layer has its own depth above the ground, and no gust
// setting: both are left as they are.
TESSMET_EXPORT void upd_wind0(int32_t, int32_t speed, double direction,
                              double turbulence, int32_t) {
  UpdateWith([&](Simulator& s) {
    s.link().Write(
        {{Boundary("wind-speed-kt"), speed},
         {Boundary("wind-from-heading-deg"), direction},
         {Boundary("turbulence/magnitude-norm"), TurbulenceNorm(turbulence)}});
  });
}

TESSMET_EXPORT void upd_wind1(int32_t base, double, int32_t speed,
                              double direction, double turbulence, int32_t) {
  WindAloft(0, {static_cast<double>(base)}, speed, direction, turbulence);
}

TESSMET_EXPORT void upd_wind2(int32_t base, double, int32_t speed,
                              double direction, double turbulence, int32_t) {
  WindAloft(1, {static_cast<double>(base)}, speed, direction, turbulence);
}

// The highest layer fills the last three entries, at its base, half-way up
// and at its top, so that every entry lies above the one before it.
TESSMET_EXPORT void upd_wind3(int32_t base, double top, int32_t speed,
                              double direction, double turbulence, int32_t) {
  WindAloft(2, {static_cast<double>(base), (base + top) / 2, top}, speed,
            direction, turbulence);
}

// Level 0 to 5 as FlightGear's normalised rain or snow; the other is 0.
TESSMET_EXPORT void upd_RainSnow(double level, double kind) {
  const double norm = std::clamp(level / 5, 0.0, 1.0);
  const bool snow = kind == 2;
  UpdateWith([&](Simulator& s) {
    s.link().Write({{"/environment/rain-norm", snow ? 0.0 : norm},
                    {"/environment/snow-norm", snow ? norm : 0.0}});
  });
}

// Each entry point has exactly the type the program binds it with.
#include "simweather/tessmet_abi_check.h"  // IWYU pragma: keep
