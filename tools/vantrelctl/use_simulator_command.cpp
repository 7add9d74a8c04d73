// vantrelctl use-simulator NAME: switches the program folder to another
// simulator's Tessmet library and settings file.
#include <iostream>
#include <string>

#include "commands.h"
#include "core/program_folder.h"
#include "simweather/use_simulator.h"

namespace vantrel::ctl {

int RunUseSimulator(const std::string& name) {
  if (const Result<void> used = UseSimulator(ProgramFolder(), name);
      !used.ok()) {
    std::cerr << "vantrelctl use-simulator: " << used.error() << "\n";
    return 1;
  }
  std::cout << "The program folder now drives " << name
            << "; start Vantrel again if it is running.\n";
  return 0;
}

}  // namespace vantrel::ctl
