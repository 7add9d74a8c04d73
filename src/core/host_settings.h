// The four settings Vantrel takes from the host product's parameter file
// `cv98.par`: key=value lines, read once at start-up and never written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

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
};

// Applies each line in turn. The key is everything before the first "=", the
// value everything after it, neither trimmed; keys compare exactly. Only a
// Wind value of exactly "False" turns winds off. A numeric value that cannot
// be read keeps the earlier value; a later line of the same key wins.
ParsedHostSettings ParseHostSettings(std::string_view text);

// Reads the file. Fails when it is missing, unreadable, no regular file (a
// named pipe, say) or has no line at all: the host product's installation is
// then unusable, and the reason says which.
Result<HostSettings> ReadHostSettings(const std::filesystem::path& path);

}  // namespace vantrel
