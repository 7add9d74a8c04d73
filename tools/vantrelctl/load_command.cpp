// vantrelctl load: the "Load Metar File" and "Use Last Weather" buttons
// without the window, on the program folder's database.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "commands.h"
#include "console_frontend.h"
#include "core/program_folder.h"
#include "ingest/load_weather_file.h"

namespace vantrel::ctl {

namespace {

struct LoadArgs {
  std::optional<std::filesystem::path> file;
  bool last = false;
  bool yes = false;
};

std::optional<LoadArgs> ParseLoadArgs(Args args) {
  LoadArgs parsed;
  for (const std::string_view arg : args) {
    if (arg == "--yes") {
      parsed.yes = true;
    } else if (arg == "--last") {
      parsed.last = true;
    } else if (!arg.empty() && arg.front() != '-' && !parsed.file) {
      parsed.file = std::filesystem::absolute(std::filesystem::path(arg));
    } else {
      return std::nullopt;
    }
  }
  if (parsed.last == parsed.file.has_value()) return std::nullopt;
  return parsed;
}

}  // namespace

int RunLoad(Args args) {
  const std::optional<LoadArgs> parsed = ParseLoadArgs(args);
  if (!parsed)
    return Fail("usage: vantrelctl load FILE [--yes] | --last [--yes]");
  ConsoleFrontend frontend(parsed->yes);
  LoadState state;
  state.UseLastWeather = parsed->last;
  if (parsed->file) state.WeatherFileName = *parsed->file;
  const LoadResult result =
      LoadWeatherFile(state, LoadEnvironment{ProgramFolder(), frontend});
  if (result.outcome == LoadOutcome::kFailed) {
    std::cerr << "vantrelctl load: " << result.reason;
    if (!result.error.empty()) std::cerr << " (" << result.error << ")";
    std::cerr << "\n";
  }
  if (result.outcome == LoadOutcome::kDeclined) {
    std::cerr << "vantrelctl load: nothing loaded, the stored weather is as "
                 "it was: "
              << frontend.why_no() << "\n";
  }
  return result.outcome == LoadOutcome::kCompleted ? 0 : 1;
}

}  // namespace vantrel::ctl
