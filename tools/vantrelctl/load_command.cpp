// vantrelctl load: the "Load Metar File" and "Use Last Weather" buttons
// without the window, on the program folder's database.
#include <filesystem>
#include <iostream>
#include <string>

#include "commands.h"
#include "console_session.h"
#include "core/program_folder.h"

namespace vantrel::ctl {

int RunLoad(const std::filesystem::path& file, bool last, bool yes) {
  ConsoleSession console(ProgramFolder(), yes);
  const LoadResult result = console.session().Load(
      last ? LoadCommand::LastWeather()
           : LoadCommand::ChosenFile(std::filesystem::absolute(file)));
  console.frontend().Flush();
  if (result.outcome == LoadOutcome::kFailed) {
    std::cerr << "vantrelctl load: " << result.reason;
    if (!result.error.empty()) std::cerr << " (" << result.error << ")";
    std::cerr << "\n";
  }
  if (result.outcome == LoadOutcome::kDeclined) {
    std::cerr << "vantrelctl load: nothing loaded, the stored weather is as "
                 "it was: "
              << console.frontend().why_no() << "\n";
  }
  return result.outcome == LoadOutcome::kCompleted ? 0 : 1;
}

}  // namespace vantrel::ctl
