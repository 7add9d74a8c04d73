#include "flightgear_link.h"

#include <charconv>
#include <cmath>
#include <utility>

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

std::string MetarUpdatesOff() {
  return std::string("set ") + kMetarUpdatesPath + " false";
}

double Number(const std::string& text) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nan("");
  return value;
}

// FlightGear answers a bool property with "true" or "false"; a number other
// than 0 is on as well, as FlightGear would take it.
bool IsOn(const std::string& text) {
  if (text == "true") return true;
  const double number = Number(text);
  return !std::isnan(number) && number != 0;
}

}  // namespace

FlightGearLink::FlightGearLink(const SimulatorSettings& settings)
    : client_(settings.host, settings.port, settings.timeout, kRetryPause,
              [this] { return TakeOverLines(); }) {}

double FlightGearLink::Read(PositionValue which) {
  const auto index = static_cast<size_t>(which);
  if (!position_ || position_->given[index] ||
      PropertyClient::Clock::now() - position_->taken > kPositionShared) {
    const std::vector<double> values =
        ReadNumbers({"/position/latitude-deg", "/position/longitude-deg",
                     "/position/altitude-ft"});
    position_ = PositionRound{PropertyClient::Clock::now(),
                              {values[0], values[1], values[2]}};
  }
  position_->given[index] = true;
  return position_->values[index];
}

std::vector<double> FlightGearLink::ReadNumbers(
    std::vector<std::string> paths) {
  const size_t count = paths.size();
  // The switch is read with every round: it costs no extra wait.
  paths.push_back(kMetarUpdatesPath);
  const std::optional<std::vector<std::string>> texts = client_.Get(paths);
  std::vector<double> numbers(count, std::nan(""));
  if (!texts) return numbers;
  if (IsOn(texts->back())) client_.Send(TakeOverLines());
  for (size_t i = 0; i < count; ++i) numbers[i] = Number((*texts)[i]);
  return numbers;
}

void FlightGearLink::Write(const std::vector<PropertyWrite>& writes) {
  std::vector<std::string> lines{MetarUpdatesOff()};
  for (const PropertyWrite& write : writes) lines.push_back(SetLine(write));
  client_.Send(lines);
  for (const PropertyWrite& write : writes) written_.Remember(write);
}

std::optional<std::string> FlightGearLink::Written(
    std::string_view path) const {
  return written_.Find(path);
}

std::vector<std::string> FlightGearLink::TakeOverLines() const {
  std::vector<std::string> lines{MetarUpdatesOff()};
  for (const PropertyWrite& write : written_.InOrder()) {
    lines.push_back(SetLine(write));
  }
  return lines;
}

}  // namespace vantrel::flightgear
