// What the library last wrote to FlightGear: one value per property, kept in
// the order of the last writes. Written again in that order, it leaves a
// FlightGear that has forgotten it (restarted, or overwritten by its own
// weather) as the writes left the one before: FlightGear recomputes some
// properties from others (an entry's temperature from its height, its
// sea-level pressure from its temperature), so the order is part of the
// weather.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::flightgear {

// One property write: the property's path ("/environment/rain-norm",
// "/environment/clouds/layer[1]/coverage") and its value, a number, a word
// or a bool, as FlightGear's JSON interface takes it.
struct PropertyWrite {
  std::string path;
  nlohmann::json value;
  bool operator==(const PropertyWrite&) const = default;
};

class WrittenProperties {
 public:
  // The write becomes the property's value and the latest write.
  void Remember(const PropertyWrite& write);

  // The value last written to `path`; nothing when it was never written.
  std::optional<nlohmann::json> Find(std::string_view path) const;

  // Every property's last write, the oldest first.
  const std::vector<PropertyWrite>& InOrder() const { return writes_; }

 private:
  // A few dozen properties: a search through them costs less than a map's
  // upkeep.
  std::vector<PropertyWrite> writes_;
};

}  // namespace vantrel::flightgear
