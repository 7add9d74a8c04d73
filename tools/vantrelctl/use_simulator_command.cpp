// vantrelctl use-simulator NAME: switches the program folder to another
// simulator's Tessmet library and settings file.
#include <iostream>
#include <optional>
#include <string>

#include "commands.h"
#include "core/program_folder.h"
#include "simweather/use_simulator.h"

namespace vantrel::ctl {

int RunUseSimulator(const std::string& name) {
  if (std::optional<std::string> error = UseSimulator(ProgramFolder(), name)) {
    std::cerr << "vantrelctl use-simulator: " << *error << "\n";
    return 1;
  }
  std::cout << "The program folder now drives " << name
            << "; start Vantrel again if it is running.\n";
  return 0;
}

}  // namespace vantrel::ctl
