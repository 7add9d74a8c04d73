// The simulator weather library `Tessmet`: the aircraft's position from the
// running simulator, and the calls that set the simulator's weather.
//
// Tessmet is the interface the rest of the program talks to; TessmetLibrary is
// the real binding to the shared library in the program's folder, and tests
// may put a fake in its place. Method names are the library's entry point
// names, so that a call in the code reads as the call the simulator receives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/result.h"

namespace vantrel {

inline constexpr const char* kTessmetFileName = "Tessmet.so";

// Thrown by a call when the library cannot be reached; Open() tells the same
// without throwing.
class TessmetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Tessmet {
 public:
  virtual ~Tessmet() = default;

  // Makes every entry point ready, or fails with a text for the status line
  // saying what is missing. A failed Open leaves nothing behind, so the next
  // one tries again from the start.
  virtual Result<void> Open() = 0;

  virtual double get_curr_lat() = 0;
  virtual double get_curr_lon() = 0;
  virtual double get_alt() = 0;
  virtual void upd_temps(int32_t t0Alt, int32_t t0Deg, int32_t t1alt,
                         int32_t t1Deg, int32_t t2Alt, int32_t t2Deg,
                         int32_t t3alt, int32_t t3Deg, double pressure) = 0;
  virtual void upd_visib(double visibility) = 0;
  virtual void upd_cloud1(int32_t base, int32_t top, double coverage,
                          int32_t deviation, int32_t cloud_type, int32_t icing,
                          double turbulence) = 0;
  virtual void upd_cloud2(int32_t base, int32_t top, double coverage,
                          int32_t deviation, int32_t cloud_type, int32_t icing,
                          double turbulence) = 0;
  virtual void upd_wind0(int32_t depth, int32_t speed, double direction,
                         double turbulence, int32_t gust) = 0;
  virtual void upd_wind1(int32_t base, double top, int32_t speed,
                         double direction, double turbulence, int32_t gust) = 0;
  virtual void upd_wind2(int32_t base, double top, int32_t speed,
                         double direction, double turbulence, int32_t gust) = 0;
  virtual void upd_wind3(int32_t base, double top, int32_t speed,
                         double direction, double turbulence, int32_t gust) = 0;
  virtual void upd_RainSnow(double level, double kind) = 0;
};

// The library file at an absolute path, loaded at the first call. It is never
// looked for on the library search path or in the current directory: the only
// Tessmet the program talks to is the one beside it.
//
// A library that lacks any one entry point is not loaded at all, so a series
// of calls never stops half-way. A call made while the library cannot be
// loaded throws TessmetError, and so does a position query that the library
// answers with NaN, its way of saying that it reaches no simulator. The
// altitude is passed on as it comes.
class TessmetLibrary final : public Tessmet {
 public:
  explicit TessmetLibrary(std::filesystem::path path);
  ~TessmetLibrary() override;
  TessmetLibrary(const TessmetLibrary&) = delete;
  TessmetLibrary& operator=(const TessmetLibrary&) = delete;

  Result<void> Open() override;

  double get_curr_lat() override;
  double get_curr_lon() override;
  double get_alt() override;
  void upd_temps(int32_t t0Alt, int32_t t0Deg, int32_t t1alt, int32_t t1Deg,
                 int32_t t2Alt, int32_t t2Deg, int32_t t3alt, int32_t t3Deg,
                 double pressure) override;
  void upd_visib(double visibility) override;
  void upd_cloud1(int32_t base, int32_t top, double coverage, int32_t deviation,
                  int32_t cloud_type, int32_t icing,
                  double turbulence) override;
  void upd_cloud2(int32_t base, int32_t top, double coverage, int32_t deviation,
                  int32_t cloud_type, int32_t icing,
                  double turbulence) override;
  void upd_wind0(int32_t depth, int32_t speed, double direction,
                 double turbulence, int32_t gust) override;
  void upd_wind1(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override;
  void upd_wind2(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override;
  void upd_wind3(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override;
  void upd_RainSnow(double level, double kind) override;

 private:
  struct EntryPoints;
  // The entry points, loading the library first when needed; throws
  // TessmetError when it cannot.
  const EntryPoints& Entries();
  // `value` unless it is NaN; then throws TessmetError.
  double Position(double value) const;

  std::filesystem::path path_;
  std::unique_ptr<EntryPoints> entries_;
};

}  // namespace vantrel
