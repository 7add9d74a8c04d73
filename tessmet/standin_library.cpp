// The stand-in simulator weather library: the entry points of the real
// Tessmet, answering the position queries with the position the stand-in
// simulator publishes while it runs, and recording every weather update in
// tessmet.log.
//
// It keeps no state of its own: every call finds its folder, reads or appends
// its file and lets it go, so the simulator and any number of programs can
// come and go around it.
#include <dlfcn.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "call_log.h"
#include "library_folder.h"
#include "position_file.h"
#include "simweather/call_line.h"
#include "simweather/tessmet_abi.h"

#define TESSMET_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace standin = vantrel::standin;

using vantrel::tessmet_library::LibraryFolder;

// With no simulator running there is no position: the answer is NaN, which
// the program reads as "no simulator", as it does from the real library.
// Entry points must not let an exception reach their C callers.
template <typename Read>
double Query(Read read) {
  constexpr double kNoPosition = std::numeric_limits<double>::quiet_NaN();
  try {
    const std::optional<standin::AircraftPosition> position =
        standin::ReadLivePosition(LibraryFolder());
    return position ? read(*position) : kNoPosition;
  } catch (...) {
    return kNoPosition;
  }
}

// A failed write is lost: the caller of an update expects nothing back.
void Record(const std::string& line) {
  try {
    standin::AppendCall(LibraryFolder(), line);
  } catch (...) {
  }
}

}  // namespace

TESSMET_EXPORT double get_curr_lat() {
  return Query([](const auto& p) { return p.latitude; });
}

TESSMET_EXPORT double get_curr_lon() {
  return Query([](const auto& p) { return p.longitude; });
}

TESSMET_EXPORT double get_alt() {
  return Query([](const auto& p) { return p.altitude; });
}

TESSMET_EXPORT void upd_temps(int32_t t0Alt, int32_t t0Deg, int32_t t1alt,
                              int32_t t1Deg, int32_t t2Alt, int32_t t2Deg,
                              int32_t t3alt, int32_t t3Deg, double pressure) {
  Record(vantrel::TempsLine(t0Alt, t0Deg, t1alt, t1Deg, t2Alt, t2Deg, t3alt,
                            t3Deg, pressure));
}

TESSMET_EXPORT void upd_visib(double visibility) {
  Record(vantrel::VisibLine(visibility));
}

TESSMET_EXPORT void upd_cloud1(int32_t base, int32_t top, double coverage,
                               int32_t deviation, int32_t cloud_type,
                               int32_t icing, double turbulence) {
  Record(vantrel::CloudLine("upd_cloud1", base, top, coverage, deviation,
                            cloud_type, icing, turbulence));
}

TESSMET_EXPORT void upd_cloud2(int32_t base, int32_t top, double coverage,
                               int32_t deviation, int32_t cloud_type,
                               int32_t icing, double turbulence) {
  Record(vantrel::CloudLine("upd_cloud2", base, top, coverage, deviation,
                            cloud_type, icing, turbulence));
}

TESSMET_EXPORT void upd_wind0(int32_t depth, int32_t speed, double direction,
                              double turbulence, int32_t gust) {
  Record(vantrel::Wind0Line(depth, speed, direction, turbulence, gust));
}

TESSMET_EXPORT void upd_wind1(int32_t base, double top, int32_t speed,
                              double direction, double turbulence,
                              int32_t gust) {
  Record(vantrel::WindLine("upd_wind1", base, top, speed, direction, turbulence,
                           gust));
}

TESSMET_EXPORT void upd_wind2(int32_t base, double top, int32_t speed,
                              double direction, double turbulence,
                              int32_t gust) {
  Record(vantrel::WindLine("upd_wind2", base, top, speed, direction, turbulence,
                           gust));
}

TESSMET_EXPORT void upd_wind3(int32_t base, double top, int32_t speed,
                              double direction, double turbulence,
                              int32_t gust) {
  Record(vantrel::WindLine("upd_wind3", base, top, speed, direction, turbulence,
                           gust));
}

TESSMET_EXPORT void upd_RainSnow(double level, double kind) {
  Record(vantrel::RainSnowLine(level, kind));
}

// Each entry point has exactly the type the program binds it with.
#include "simweather/tessmet_abi_check.h"  // IWYU pragma: keep
