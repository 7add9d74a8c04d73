/*
 * Forwards each Tessmet call to the entry point of the same name in a library loaded at run time.
 * Each call asks Entries for the function pointers; Entries runs Open, which does the loading once
 * and returns at once afterwards. Open fills entries_ only when ResolveAll has found every
 * function, so after a failure it is still null and the next call tries again. Latitude and
 * longitude also pass through Position, which turns NaN into an exception.
 */
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/shared_library.h"
#include "simweather/tessmet.h"
#include "simweather/tessmet_abi.h"

namespace vantrel {

namespace abi = tessmet_abi;

// Holds the library together with the pointers into it, because they are valid only while it stays
// loaded. The pointers are null until ResolveAll has set them.
struct TessmetLibrary::EntryPoints {
  explicit EntryPoints(SharedLibrary opened) : library(std::move(opened)) {}

  // Finds every entry point, or fails with the name of the first one the
  // library lacks.
  Result<void> ResolveAll();

  SharedLibrary library;
  abi::GetCurrLatFn get_curr_lat = nullptr;
  abi::GetCurrLonFn get_curr_lon = nullptr;
  abi::GetAltFn get_alt = nullptr;
  abi::UpdTempsFn upd_temps = nullptr;
  abi::UpdVisibFn upd_visib = nullptr;
  abi::UpdCloudFn upd_cloud1 = nullptr;
  abi::UpdCloudFn upd_cloud2 = nullptr;
  abi::UpdWind0Fn upd_wind0 = nullptr;
  abi::UpdWindFn upd_wind1 = nullptr;
  abi::UpdWindFn upd_wind2 = nullptr;
  abi::UpdWindFn upd_wind3 = nullptr;
  abi::UpdRainSnowFn upd_RainSnow = nullptr;
};

namespace {

constexpr const char* kCannotLoad =
    "Cannot load the simulator weather library ";
constexpr const char* kNoPosition = "No simulator position";

// Sets `slot` to the entry point `name`; false when the library has none.
template <typename Fn>
bool Resolve(const SharedLibrary& library, const char* name, Fn& slot) {
  // The address found carries no type; the cast takes it from the slot. A library built with
  // another signature is therefore not noticed here.
  slot = reinterpret_cast<Fn>(library.Find(name));
  return slot != nullptr;
}

}  // namespace

TessmetLibrary::TessmetLibrary(std::filesystem::path path)
    : path_(std::move(path)) {}

// Defined here, where EntryPoints is complete: the unique_ptr needs the full type to delete it,
// and the header only declares it.
TessmetLibrary::~TessmetLibrary() = default;

Result<void> TessmetLibrary::Open() {
  if (entries_) return {};
  SharedLibrary library = SharedLibrary::AtPath(path_);
  if (!library.IsOpen()) {
    return Error(kCannotLoad + ("(" + library.Error() + ")"));
  }
  auto entries = std::make_unique<EntryPoints>(std::move(library));
  // The entries are still local at this point, so returning destroys them along with the library
  // they hold. The error from ResolveAll is just the missing name, and the full text is built
  // around it.
  if (const Result<void> resolved = entries->ResolveAll(); !resolved.ok()) {
    return Error(kCannotLoad + path_.string() + ": it has no entry point " +
                 resolved.error());
  }
  entries_ = std::move(entries);
  return {};
}

Result<void> TessmetLibrary::EntryPoints::ResolveAll() {
// One name serves as the member to fill, the symbol to look up and the error text, so each member
// must be spelled exactly like the library's symbol. The macro returns from ResolveAll at the
// first miss. A new entry point needs a line below, or its pointer stays null.
#define VANTREL_RESOLVE(name) \
  if (!Resolve(library, #name, name)) return Error(#name)
  VANTREL_RESOLVE(get_curr_lat);
  VANTREL_RESOLVE(get_curr_lon);
  VANTREL_RESOLVE(get_alt);
  VANTREL_RESOLVE(upd_temps);
  VANTREL_RESOLVE(upd_visib);
  VANTREL_RESOLVE(upd_cloud1);
  VANTREL_RESOLVE(upd_cloud2);
  VANTREL_RESOLVE(upd_wind0);
  VANTREL_RESOLVE(upd_wind1);
  VANTREL_RESOLVE(upd_wind2);
  VANTREL_RESOLVE(upd_wind3);
  VANTREL_RESOLVE(upd_RainSnow);
#undef VANTREL_RESOLVE
  return {};
}

// Turns the error from Open into an exception, since the calls that use it return plain values or
// nothing. Nothing resets entries_ once it is set, so the reference holds for the life of this
// object.
const TessmetLibrary::EntryPoints& TessmetLibrary::Entries() {
  if (const Result<void> opened = Open(); !opened.ok()) {
    throw TessmetError(opened.error());
  }
  return *entries_;
}

// A library cannot return an error, so one whose simulator is not there
// answers NaN; the caller is told, instead of searching for a station at a
// position that is none.
double TessmetLibrary::Position(double value) const {
  if (std::isnan(value)) {
    throw TessmetError(std::string(kNoPosition) + " (" + path_.string() +
                       " reaches no simulator: is it running?)");
  }
  return value;
}

double TessmetLibrary::get_curr_lat() {
  return Position(Entries().get_curr_lat());
}
double TessmetLibrary::get_curr_lon() {
  return Position(Entries().get_curr_lon());
}
// Does not go through Position, so a NaN altitude reaches the caller.
double TessmetLibrary::get_alt() { return Entries().get_alt(); }

// Eight arguments in a row have the same type, so the compiler would not notice two of them
// swapped; the order must stay that of UpdTempsFn.
void TessmetLibrary::upd_temps(int32_t t0Alt, int32_t t0Deg, int32_t t1alt,
                               int32_t t1Deg, int32_t t2Alt, int32_t t2Deg,
                               int32_t t3alt, int32_t t3Deg, double pressure) {
  Entries().upd_temps(t0Alt, t0Deg, t1alt, t1Deg, t2Alt, t2Deg, t3alt, t3Deg,
                      pressure);
}

void TessmetLibrary::upd_visib(double visibility) {
  Entries().upd_visib(visibility);
}

void TessmetLibrary::upd_cloud1(int32_t base, int32_t top, double coverage,
                                int32_t deviation, int32_t cloud_type,
                                int32_t icing, double turbulence) {
  Entries().upd_cloud1(base, top, coverage, deviation, cloud_type, icing,
                       turbulence);
}

void TessmetLibrary::upd_cloud2(int32_t base, int32_t top, double coverage,
                                int32_t deviation, int32_t cloud_type,
                                int32_t icing, double turbulence) {
  Entries().upd_cloud2(base, top, coverage, deviation, cloud_type, icing,
                       turbulence);
}

void TessmetLibrary::upd_wind0(int32_t depth, int32_t speed, double direction,
                               double turbulence, int32_t gust) {
  Entries().upd_wind0(depth, speed, direction, turbulence, gust);
}

// The top is a double although the base is whole, as UpdWindFn has it; an int32_t top widens
// without loss.
void TessmetLibrary::upd_wind1(int32_t base, double top, int32_t speed,
                               double direction, double turbulence,
                               int32_t gust) {
  Entries().upd_wind1(base, top, speed, direction, turbulence, gust);
}

void TessmetLibrary::upd_wind2(int32_t base, double top, int32_t speed,
                               double direction, double turbulence,
                               int32_t gust) {
  Entries().upd_wind2(base, top, speed, direction, turbulence, gust);
}

void TessmetLibrary::upd_wind3(int32_t base, double top, int32_t speed,
                               double direction, double turbulence,
                               int32_t gust) {
  Entries().upd_wind3(base, top, speed, direction, turbulence, gust);
}

void TessmetLibrary::upd_RainSnow(double level, double kind) {
  Entries().upd_RainSnow(level, kind);
}

}  // namespace vantrel
