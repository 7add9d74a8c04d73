// The aircraft's position as the stand-in simulator publishes it for the
// stand-in Tessmet library: the file fs98sim.pos in the program's folder, one
// line "LATITUDE LONGITUDE ALTITUDE\n" (decimal degrees, north and east
// positive, feet), numbers written without regard to the locale.
//
// The simulator writes the file beside its place under a name of its own and
// renames it over the old one (position_writer.h), so a reader sees the old
// position or the new one, never half of each. A reader still refuses a file
// that is not one whole line of three finite numbers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::standin {

inline constexpr const char* kPositionFileName = "fs98sim.pos";

struct AircraftPosition {
  double latitude = 0;
  double longitude = 0;
  double altitude = 0;
};

std::string FormatPosition(const AircraftPosition& position);
std::optional<AircraftPosition> ParsePosition(std::string_view text);

// Nothing when the file is missing or not one whole line of three finite
// numbers.
std::optional<AircraftPosition> ReadPosition(
    const std::filesystem::path& folder);

}  // namespace vantrel::standin
