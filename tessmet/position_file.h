// The aircraft's position as the stand-in simulator publishes it for the
// stand-in Tessmet library: the file fs98sim.pos in the program's folder, one
// line "LATITUDE LONGITUDE ALTITUDE WRITER\n" (decimal degrees, north and
// east positive, feet, then the process id of the simulator that wrote it),
// numbers written without regard to the locale.
//
// The simulator writes the file beside its place under a name of its own and
// renames it over the old one (position_writer.h), so a reader sees the old
// position or the new one, never half of each. A reader still refuses a file
// that is not one whole line of three finite numbers and a process id (a
// line without the id, as older simulators wrote it, is read as a position
// that no running simulator stands behind).
//
// The file outlives its simulator: the next one starts where the last one
// left the aircraft. The library answers with it only while its writer runs,
// so that with no simulator there is no position.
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

struct PublishedPosition {
  AircraftPosition position;
  long writer = 0;  // the simulator's process id; 0 when the line names none
};

std::string FormatPosition(const AircraftPosition& position, long writer);
std::optional<PublishedPosition> ParsePosition(std::string_view text);

// The position the file holds, whoever wrote it and whether or not its writer
// still runs; nothing when the file is missing, is no regular file or is not
// one whole line of a position.
std::optional<PublishedPosition> ReadPublishedPosition(
    const std::filesystem::path& folder);

// The position only, for a simulator that starts where the last one stopped.
std::optional<AircraftPosition> ReadPosition(
    const std::filesystem::path& folder);

// The position while the simulator that wrote it runs; nothing otherwise.
std::optional<AircraftPosition> ReadLivePosition(
    const std::filesystem::path& folder);

// Whether the process runs (one that has ended but is not yet reaped by its
// parent does not).
bool ProcessRuns(long pid);

}  // namespace vantrel::standin
