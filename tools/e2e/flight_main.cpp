// The flight test's program: the flight of flight.h, as long and with the
// tracking period asked for; the scratch folder is kept when a check failed.
//
// Usage: flight_drive APP_FOLDER [--minutes N] [--tracking-ms MS]
// Exit status 0 when no second was wrong or missing, the window never went
// 250 ms without serving events, memory grew by at most 20% after the first
// five minutes, and nothing was left behind.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "flight.h"

namespace vantrel::e2e {
namespace {

// Nothing when the arguments are not a program folder and the options.
std::optional<Options> ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    try {
      if (arg == "--minutes" && has_value) {
        options.minutes = std::stoi(argv[++i]);
      } else if (arg == "--tracking-ms" && has_value) {
        options.tracking_ms = std::stoi(argv[++i]);
      } else if (options.app.empty() && arg.rfind("--", 0) != 0) {
        options.app = std::filesystem::absolute(arg);
      } else {
        return std::nullopt;
      }
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  if (options.app.empty() || options.minutes < 1 || options.tracking_ms < 100 ||
      options.tracking_ms > 30000) {
    return std::nullopt;
  }
  return options;
}

}  // namespace
}  // namespace vantrel::e2e

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::optional<vantrel::e2e::Options> options =
      vantrel::e2e::ReadOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: flight_drive APP_FOLDER [--minutes N] "
                 "[--tracking-ms MS]\n";
    return 2;
  }
  vantrel::e2e::Flight flight(*options);
  bool passed = false;
  try {
    passed = flight.Go();
  } catch (const std::exception& error) {
    std::cout << "FAILED: " << error.what() << "\n"
              << flight.Diagnosis()
              << "  The scratch folder is kept: " << flight.scratch()
              << std::endl;
    return 1;
  }
  if (!passed) {
    std::cout << "  The scratch folder is kept: " << flight.scratch()
              << std::endl;
    return 1;
  }
  std::error_code ignored;
  fs::remove_all(flight.scratch(), ignored);
  return 0;
}
