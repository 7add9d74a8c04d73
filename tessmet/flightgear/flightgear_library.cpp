// Tessmet for FlightGear: the entry points of the simulator weather library,
// answered through FlightGear's property server. Positions are read from
// /position, weather is written to FlightGear's weather configuration in
// /environment after its own METAR-driven updates are switched off.
//
// The interface has no error result, so a position that cannot be read (no
// FlightGear listening, no answer in time) is NaN, which the program reports
// as "no simulator position". An update that cannot be sent is dropped.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/simulator_settings.h"
#include "library_folder.h"
#include "property_client.h"
#include "simweather/tessmet_abi.h"

#define TESSMET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fg = vantrel::flightgear;

// After a failure the server is tried again no sooner than this, so one
// application of weather to a FlightGear that is gone waits one timeout.
constexpr std::chrono::seconds kRetryPause{5};

constexpr const char* kBoundary = "/environment/config/boundary/entry[0]/";
constexpr int kAloftEntries = 5;
constexpr double kMetresPerStatuteMile = 1609.344;
constexpr double kHectopascalsPerInchOfMercury = 33.8638866667;
// The turbulence of a layer that FlightGear shows as its strongest: the
// user's customary turbulence cap.
constexpr double kStrongestTurbulence = 100;

using vantrel::tessmet_library::LibraryFolder;

std::string Number(double value) {
  std::array<char, 64> text{};
  const auto [end, error] =
      std::to_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return "0";
  return std::string(text.data(), end);
}

std::string Number(int32_t value) { return std::to_string(value); }

double Celsius(int32_t fahrenheit) { return (fahrenheit - 32) * 5.0 / 9.0; }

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

std::string Aloft(int entry) {
  return "/environment/config/aloft/entry[" + std::to_string(entry) + "]/";
}

std::string CloudLayer(int layer) {
  return "/environment/clouds/layer[" + std::to_string(layer) + "]/";
}

struct TemperatureLayer {
  double altitude_ft;
  double celsius;
};

// The temperature at `altitude` between the given layers, held at the
// lowest and highest layer beyond them.
double TemperatureAt(const std::array<TemperatureLayer, 4>& layers,
                     double altitude) {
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
      : client_(settings.host, settings.port, settings.timeout, kRetryPause,
                {"set /environment/params/metar-updates-environment false"}) {}

  double Read(const char* path) {
    const std::optional<std::string> text = client_.Get(path);
    if (!text) return std::nan("");
    double value = 0;
    const auto [end, error] =
        std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end == text->data()) return std::nan("");
    return value;
  }

  // Writes the properties in order and stops at the first that cannot be
  // sent: the rest would only wait for the same timeout.
  void Write(std::initializer_list<std::pair<std::string, std::string>> set) {
    for (const auto& [path, value] : set) {
      if (!client_.Set(path, value)) return;
    }
  }

  void Temperatures(const std::array<TemperatureLayer, 4>& layers,
                    double pressure) {
    temperatures_ = layers;
    Write({{std::string(kBoundary) + "temperature-degc",
            Number(layers[0].celsius)},
           {std::string(kBoundary) + "pressure-sea-level-inhg",
            Number(pressure / kHectopascalsPerInchOfMercury)}});
    // The layers aloft keep their heights until the winds move them.
    for (int entry = 0; entry < kAloftEntries; ++entry) {
      const double elevation = Read((Aloft(entry) + "elevation-ft").c_str());
      if (std::isnan(elevation)) return;
      Write({{Aloft(entry) + "temperature-degc",
              Number(TemperatureAt(layers, elevation))}});
    }
  }

  // One aloft entry at `elevation` with a layer's wind, and the temperature
  // the last temperature layers give there.
  void AloftWind(int entry, double elevation, int32_t speed, double direction,
                 double turbulence) {
    const std::string at = Aloft(entry);
    Write({{at + "elevation-ft", Number(elevation)},
           {at + "wind-speed-kt", Number(speed)},
           {at + "wind-from-heading-deg", Number(direction)},
           {at + "turbulence/magnitude-norm",
            Number(TurbulenceNorm(turbulence))}});
    if (temperatures_) {
      Write({{at + "temperature-degc",
              Number(TemperatureAt(*temperatures_, elevation))}});
    }
  }

 private:
  fg::PropertyClient client_;
  std::optional<std::array<TemperatureLayer, 4>> temperatures_;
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

void Cloud(int layer, int32_t base, int32_t top, double coverage) {
  UpdateWith([&](Simulator& simulator) {
    const std::string at = CloudLayer(layer);
    if (coverage < 0.5 || base <= 0) {
      simulator.Write({{at + "coverage", "clear"}});
      return;
    }
    simulator.Write({{at + "coverage", CoverageWord(coverage)},
                     {at + "elevation-ft", Number(base)},
                     {at + "thickness-ft", Number(std::max(top - base, 0))}});
  });
}

}  // namespace

TESSMET_EXPORT double TESSMET_CALL get_curr_lat() {
  return ReadWith(
      [](Simulator& s) { return s.Read("/position/latitude-deg"); });
}

TESSMET_EXPORT double TESSMET_CALL get_curr_lon() {
  return ReadWith(
      [](Simulator& s) { return s.Read("/position/longitude-deg"); });
}

TESSMET_EXPORT double TESSMET_CALL get_alt() {
  return ReadWith([](Simulator& s) { return s.Read("/position/altitude-ft"); });
}

TESSMET_EXPORT void TESSMET_CALL upd_temps(int32_t t0Alt, int32_t t0Deg,
                                           int32_t t1alt, int32_t t1Deg,
                                           int32_t t2Alt, int32_t t2Deg,
                                           int32_t t3alt, int32_t t3Deg,
                                           double pressure) {
  const std::array<TemperatureLayer, 4> layers{{
      {static_cast<double>(t0Alt), Celsius(t0Deg)},
      {static_cast<double>(t1alt), Celsius(t1Deg)},
      {static_cast<double>(t2Alt), Celsius(t2Deg)},
      {static_cast<double>(t3alt), Celsius(t3Deg)},
  }};
  UpdateWith([&](Simulator& s) { s.Temperatures(layers, pressure); });
}

TESSMET_EXPORT void TESSMET_CALL upd_visib(double visibility) {
  UpdateWith([&](Simulator& s) {
    s.Write({{std::string(kBoundary) + "visibility-m",
              Number(visibility * kMetresPerStatuteMile)}});
  });
}

// Layer 1 is FlightGear's first cloud layer, layer 2 its second. Deviation,
// cloud type, icing and the cloud's turbulence have no place there.
TESSMET_EXPORT void TESSMET_CALL upd_cloud1(int32_t base, int32_t top,
                                            double coverage, int32_t, int32_t,
                                            int32_t, double) {
  Cloud(0, base, top, coverage);
}

TESSMET_EXPORT void TESSMET_CALL upd_cloud2(int32_t base, int32_t top,
                                            double coverage, int32_t, int32_t,
                                            int32_t, double) {
  Cloud(1, base, top, coverage);
}

// FlightGear's surface layer has its own depth above the ground, and no gust
// setting: both are left as they are.
TESSMET_EXPORT void TESSMET_CALL upd_wind0(int32_t, int32_t speed,
                                           double direction, double turbulence,
                                           int32_t) {
  UpdateWith([&](Simulator& s) {
    const std::string at = kBoundary;
    s.Write({{at + "wind-speed-kt", Number(speed)},
             {at + "wind-from-heading-deg", Number(direction)},
             {at + "turbulence/magnitude-norm",
              Number(TurbulenceNorm(turbulence))}});
  });
}

TESSMET_EXPORT void TESSMET_CALL upd_wind1(int32_t base, double, int32_t speed,
                                           double direction, double turbulence,
                                           int32_t) {
  UpdateWith([&](Simulator& s) {
    s.AloftWind(0, base, speed, direction, turbulence);
  });
}

TESSMET_EXPORT void TESSMET_CALL upd_wind2(int32_t base, double, int32_t speed,
                                           double direction, double turbulence,
                                           int32_t) {
  UpdateWith([&](Simulator& s) {
    s.AloftWind(1, base, speed, direction, turbulence);
  });
}

// The highest layer fills the last three entries, at its base, half-way up
// and at its top, so that every entry lies above the one before it.
TESSMET_EXPORT void TESSMET_CALL upd_wind3(int32_t base, double top,
                                           int32_t speed, double direction,
                                           double turbulence, int32_t) {
  UpdateWith([&](Simulator& s) {
    s.AloftWind(2, base, speed, direction, turbulence);
    s.AloftWind(3, (base + top) / 2, speed, direction, turbulence);
    s.AloftWind(4, top, speed, direction, turbulence);
  });
}

// Level 0 to 5 as FlightGear's normalised rain or snow; the other is 0.
TESSMET_EXPORT void TESSMET_CALL upd_RainSnow(double level, double kind) {
  const double norm = std::clamp(level / 5, 0.0, 1.0);
  const bool snow = kind == 2;
  UpdateWith([&](Simulator& s) {
    s.Write({{"/environment/rain-norm", Number(snow ? 0.0 : norm)},
             {"/environment/snow-norm", Number(snow ? norm : 0.0)}});
  });
}

// Each entry point has exactly the type the program binds it with.
#include "simweather/tessmet_abi_check.h"  // IWYU pragma: keep
