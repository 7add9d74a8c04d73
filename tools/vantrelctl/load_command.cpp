// vantrelctl load: the "Load Metar File" and "Use Last Weather" buttons
// without the window, on the program folder's database.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "commands.h"
#include "console_session.h"
#include "core/program_folder.h"
#include "core/random.h"

namespace vantrel::ctl {

// A seed makes the load's draws those of any other load with that seed, so
// that two builds can be checked to store the same weather.
int RunLoad(const std::filesystem::path& file, bool last, bool yes,
            std::optional<uint64_t> seed) {
  std::optional<SeededRandom> random;
  if (seed) random.emplace(*seed);
  ConsoleSession console(ProgramFolder(), yes, random ? &*random : nullptr);
  const Result<LoadedWeather> result = console.session().Load(
      last ? LoadCommand::LastWeather()
           : LoadCommand::ChosenFile(std::filesystem::absolute(file)));
  console.frontend().Flush();
  if (!result.ok() && result.kind() == ErrorKind::kFailed) {
    std::cerr << "vantrelctl load: " << result.error();
    if (!result.detail().empty()) std::cerr << " (" << result.detail() << ")";
    std::cerr << "\n";
  }
  if (!result.ok() && result.kind() == ErrorKind::kDeclined) {
    std::cerr << "vantrelctl load: nothing loaded, the stored weather is as "
                 "it was: "
              << console.frontend().why_no() << "\n";
  }
  return result.ok() ? 0 : 1;
}

}  // namespace vantrel::ctl
