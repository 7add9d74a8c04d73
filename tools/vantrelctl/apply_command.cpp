// vantrelctl apply ID: puts one station's stored weather into the simulator
// through the program folder's Tessmet, with the limits of its cv98.par, and
// prints every call on the way so a person can see what the station sends.
#include <iostream>
#include <optional>
#include <string>

#include "commands.h"
#include "console_frontend.h"
#include "core/host_settings.h"
#include "core/program_folder.h"
#include "simweather/call_line.h"
#include "simweather/change_station.h"
#include "simweather/tessmet.h"
#include "weatherdb/schema.h"

namespace vantrel::ctl {

namespace {

// Passes every call on and prints it first, in the stand-in library's
// format.
class EchoingTessmet final : public Tessmet {
 public:
  // Keeps only a reference, so the target must outlive this object.
  explicit EchoingTessmet(Tessmet& target) : target_(target) {}

  // Opening and the two position reads go through without a printed line; the output starts with
  // the altitude or an update.
  Result<void> Open() override { return target_.Open(); }
  double get_curr_lat() override { return target_.get_curr_lat(); }
  double get_curr_lon() override { return target_.get_curr_lon(); }
  double get_alt() override {
    // This call has to run before its line is printed, since the line shows the value it returns.
    // The same value is handed on, so the target is asked once.
    const double altitude = target_.get_alt();
    Print(CallLine("get_alt ->").Real(altitude).text());
    return altitude;
  }
  void upd_temps(int32_t t0Alt, int32_t t0Deg, int32_t t1alt, int32_t t1Deg,
                 int32_t t2Alt, int32_t t2Deg, int32_t t3alt, int32_t t3Deg,
                 double pressure) override {
    // The line is built from the arguments exactly as they are passed on, so it shows what the
    // target receives and not what it makes of it.
    Print(TempsLine(t0Alt, t0Deg, t1alt, t1Deg, t2Alt, t2Deg, t3alt, t3Deg,
                    pressure));
    target_.upd_temps(t0Alt, t0Deg, t1alt, t1Deg, t2Alt, t2Deg, t3alt, t3Deg,
                      pressure);
  }
  void upd_visib(double visibility) override {
    Print(VisibLine(visibility));
    target_.upd_visib(visibility);
  }
  void upd_cloud1(int32_t base, int32_t top, double coverage, int32_t deviation,
                  int32_t cloud_type, int32_t icing,
                  double turbulence) override {
    // Both cloud layers share one format, and the name given here is what tells their lines apart;
    // it must match the method.
    Print(CloudLine("upd_cloud1", base, top, coverage, deviation, cloud_type,
                    icing, turbulence));
    target_.upd_cloud1(base, top, coverage, deviation, cloud_type, icing,
                       turbulence);
  }
  void upd_cloud2(int32_t base, int32_t top, double coverage, int32_t deviation,
                  int32_t cloud_type, int32_t icing,
                  double turbulence) override {
    Print(CloudLine("upd_cloud2", base, top, coverage, deviation, cloud_type,
                    icing, turbulence));
    target_.upd_cloud2(base, top, coverage, deviation, cloud_type, icing,
                       turbulence);
  }
  void upd_wind0(int32_t depth, int32_t speed, double direction,
                 double turbulence, int32_t gust) override {
    // The lowest wind layer has a depth in place of a base and a top, hence a line function of its
    // own.
    Print(Wind0Line(depth, speed, direction, turbulence, gust));
    target_.upd_wind0(depth, speed, direction, turbulence, gust);
  }
  void upd_wind1(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override {
    // The three upper wind layers share WindLine and differ in the name alone, as the cloud layers
    // do.
    Print(WindLine("upd_wind1", base, top, speed, direction, turbulence, gust));
    target_.upd_wind1(base, top, speed, direction, turbulence, gust);
  }
  void upd_wind2(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override {
    Print(WindLine("upd_wind2", base, top, speed, direction, turbulence, gust));
    target_.upd_wind2(base, top, speed, direction, turbulence, gust);
  }
  void upd_wind3(int32_t base, double top, int32_t speed, double direction,
                 double turbulence, int32_t gust) override {
    Print(WindLine("upd_wind3", base, top, speed, direction, turbulence, gust));
    target_.upd_wind3(base, top, speed, direction, turbulence, gust);
  }
  void upd_RainSnow(double level, double kind) override {
    Print(RainSnowLine(level, kind));
    target_.upd_RainSnow(level, kind);
  }

 private:
  // Goes to standard output, while errors go to standard error, so the calls can be piped or
  // compared by themselves.
  static void Print(const std::string& line) { std::cout << line << "\n"; }

  Tessmet& target_;
};

}  // namespace

// Returns 0 when the weather was applied, 1 when ChangeStation reports an error and 2 when the
// host settings cannot be read. An exception passes through to CommandLine::Run, which prints it
// and also returns 1.
int RunApply(const std::string& id) {
  const std::filesystem::path folder = ProgramFolder();
  const std::optional<HostSettings> settings = ReadHostSettingsTelling(folder);
  // The reason has already been printed by ReadHostSettingsTelling.
  if (!settings) return 2;
  // The overrides of temps.txt and winds.txt are the desktop program's: a
  // station's own weather is shown here.
  const CustomWeather no_overrides;
  // Declared before the wrapper that refers to it, and so destroyed after it.
  TessmetLibrary library(folder / kTessmetFileName);
  EchoingTessmet tessmet(library);
  ConsoleFrontend frontend;
  // ChangeStation sees only the Tessmet interface, so putting the echoing wrapper in the library's
  // place needs no change there.
  const Result<void> changed =
      ChangeStation(id, folder / kDatabaseFileName, {*settings, no_overrides},
                    tessmet, frontend);
  // Done before the result is looked at, so that it happens on failure too and comes ahead of the
  // error message.
  frontend.Flush();
  if (!changed.ok()) {
    std::cerr << "vantrelctl apply: " << changed.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vantrel::ctl
