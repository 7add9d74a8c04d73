// vantrelctl use-simulator NAME: switches the program folder to another
// simulator's Tessmet library and settings file.
#include <iostream>
#include <string>

#include "commands.h"
#include "core/program_folder.h"
#include "simweather/use_simulator.h"

namespace vantrel::ctl {

int RunUseSimulator(Args args) {
  const std::filesystem::path folder = ProgramFolder();
  if (args.size() != 1 || args[0].empty()) {
    std::string names;
    for (const std::string& name : AvailableSimulators(folder)) {
      names += (names.empty() ? "" : "|") + name;
    }
    return Fail("usage: use-simulator " + names);
  }
  if (const Result<void> used = UseSimulator(folder, args[0]); !used.ok()) {
    std::cerr << "vantrelctl use-simulator: " << used.error() << "\n";
    return 1;
  }
  std::cout << "The program folder now drives " << args[0]
            << "; start Vantrel again if it is running.\n";
  return 0;
}

}  // namespace vantrel::ctl
