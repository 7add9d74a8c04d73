// vantrelctl use-simulator NAME: switches the program folder to another
// simulator's Tessmet library and settings file, and tells how to start
// FlightGear for it.
#include <iostream>
#include <string>

#include "commands.h"
#include "core/program_folder.h"
#include "core/simulator_settings.h"
#include "simweather/use_simulator.h"

namespace vantrel::ctl {

namespace {

// FlightGear's HTTP server on the port of the folder's settings, bound to
// 127.0.0.1: on its own, --httpd listens on every address of the computer,
// and anyone on the same network could set FlightGear's properties.
void PrintFlightGearCommandLine() {
  const std::string port =
      std::to_string(ReadSimulatorSettings(ProgramFolder()).port);
  std::cout << "Start FlightGear with its HTTP server on 127.0.0.1 only:\n"
            << "  /usr/games/fgfs --httpd=" << port
            << " --prop:/sim/http/options/listening-port=127.0.0.1:" << port
            << " --disable-real-weather-fetch\n";
}

}  // namespace

int RunUseSimulator(const std::string& name) {
  if (const Result<void> used = UseSimulator(ProgramFolder(), name);
      !used.ok()) {
    std::cerr << "vantrelctl use-simulator: " << used.error() << "\n";
    return 1;
  }
  std::cout << "The program folder now drives " << name
            << "; start Vantrel again if it is running.\n";
  if (name == "flightgear") PrintFlightGearCommandLine();
  return 0;
}

}  // namespace vantrel::ctl
