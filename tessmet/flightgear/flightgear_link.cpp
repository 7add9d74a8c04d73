#include "flightgear_link.h"

#include <cmath>
#include <utility>

#include "property_json.h"

namespace vantrel::flightgear {

namespace {

// After a failure the server is tried again no sooner than this, so one
// application of weather to a FlightGear that is gone waits one timeout.
constexpr std::chrono::seconds kRetryPause{5};

// How long the values of one position round serve the calls that follow the
// first: long enough for the latitude, longitude and altitude of one
// tracking tick, short enough that nothing is older than a second of
// flight.
constexpr std::chrono::seconds kPositionShared{1};

constexpr const char* kPosition = "/position";
// Two levels: the entries, and their values.
constexpr const char* kAloftNodes = "/environment/config/aloft?d=2";

const std::array<const char*, 3> kPositionNames = {
    "latitude-deg", "longitude-deg", "altitude-ft"};

std::string ElevationPath(int entry) { return Aloft(entry) + "elevation-ft"; }

}  // namespace

std::string Aloft(int entry) {
  return "/environment/config/aloft/entry[" + std::to_string(entry) + "]/";
}

FlightGearLink::FlightGearLink(const SimulatorSettings& settings)
    : pause_(kRetryPause),
      reader_({settings.port, settings.timeout}, pause_),
      sender_({settings.port, settings.timeout}, pause_) {}

double FlightGearLink::Read(PositionValue which) {
  const auto index = static_cast<size_t>(which);
  if (!position_ || position_->given[index] ||
      Clock::now() - position_->taken > kPositionShared) {
    ReadPosition();
  }
  position_->given[index] = true;
  return position_->values[index];
}

// The heights of the entries aloft come with the position while they are
// not known, so that the temperatures of the weather application that
// follows need no read of their own.
void FlightGearLink::ReadPosition() {
  std::vector<std::string> targets{kPosition};
  if (!KnowsHeights()) targets.push_back(kAloftNodes);
  const std::optional<std::vector<nlohmann::json>> answers =
      ReadRound(std::move(targets));
  position_ = PositionRound{Clock::now(), {}};
  position_->values.fill(std::nan(""));
  if (!answers) return;
  for (size_t i = 0; i < kPositionNames.size(); ++i) {
    position_->values[i] = NumberIn(Child((*answers)[0], kPositionNames[i]));
  }
  if (answers->size() > 1) TakeHeights((*answers)[1]);
}

std::array<double, kAloftEntries> FlightGearLink::AloftHeights() {
  if (!KnowsHeights()) {
    if (const auto answers = ReadRound({kAloftNodes})) {
      TakeHeights((*answers)[0]);
    }
  }
  std::array<double, kAloftEntries> heights{};
  for (int entry = 0; entry < kAloftEntries; ++entry) {
    const std::optional<nlohmann::json> written =
        sender_.Written(ElevationPath(entry));
    heights[entry] = written && written->is_number() ? written->get<double>()
                     : read_heights_                 ? (*read_heights_)[entry]
                                                     : std::nan("");
  }
  return heights;
}

void FlightGearLink::Write(const std::vector<PropertyWrite>& writes) {
  sender_.Write(writes);
}

std::optional<std::vector<nlohmann::json>> FlightGearLink::ReadRound(
    std::vector<std::string> targets) {
  targets.push_back(kMetarUpdatesPath);
  std::optional<std::vector<nlohmann::json>> answers = reader_.Round(targets);
  if (!answers) return std::nullopt;
  const bool closed = reader_.TakeClosed();
  if (closed || IsOn(&answers->back())) {
    // FlightGear's own weather may have moved the entries aloft too.
    read_heights_.reset();
    sender_.WriteAllAgain();
  }
  // What waited for FlightGear to answer again goes now.
  sender_.Nudge();
  answers->pop_back();
  return answers;
}

bool FlightGearLink::KnowsHeights() const {
  if (read_heights_) return true;
  for (int entry = 0; entry < kAloftEntries; ++entry) {
    if (!sender_.Written(ElevationPath(entry))) return false;
  }
  return true;
}

void FlightGearLink::TakeHeights(const nlohmann::json& aloft) {
  if (!aloft.is_object()) return;
  read_heights_.emplace();
  for (int entry = 0; entry < kAloftEntries; ++entry) {
    const nlohmann::json* node =
        Child(aloft, "entry[" + std::to_string(entry) + "]");
    (*read_heights_)[entry] =
        node ? NumberIn(Child(*node, "elevation-ft")) : std::nan("");
  }
}

}  // namespace vantrel::flightgear
