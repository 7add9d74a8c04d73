// The four settings Vantrel takes from the host product's parameter file
// `cv98.par`: key=value lines, read once at start-up and never written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/settings_file.h"

namespace vantrel {

inline constexpr const char* kHostSettingsFileName = "cv98.par";

struct HostSettings {
  int16_t UnlimitedVis = 0;  // visibility cap in statute miles
  std::string UOM;           // unit of measure: "M", "F", "U" or other
  int16_t MaxTurb = 0;       // turbulence cap
  bool Wind = false;         // winds sent to the simulator
};

struct ParsedHostSettings {
  HostSettings settings;
  int lines_read = 0;  // every line counts, with or without "="
  // Each key that is missing or whose value cannot be used, with the value
  // used instead.
  std::vector<SettingsProblem> problems;
};

// Applies each line in turn (lines as SettingsLineReader cuts them). The key
// is everything before the first "=", compared exactly; the value everything
// after it, without the blanks around it. Only a Wind value of exactly
// "False" turns winds off. A numeric value that cannot be read, or is
// negative (a cap below nothing), keeps the earlier value; a later line of
// the same key wins.
ParsedHostSettings ParseHostSettings(std::string_view text);

struct HostSettingsRead {
  HostSettings settings;
  std::vector<std::string> problems;  // described with the file's name
};

// Reads the file. Fails when it is missing, unreadable, no regular file (a
// named pipe, say) or has no line at all: the host product's installation is
// then unusable, and the reason names the file and says which.
Result<HostSettingsRead> ReadHostSettings(const std::filesystem::path& path);

}  // namespace vantrel
