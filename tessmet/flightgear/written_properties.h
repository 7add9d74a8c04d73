// What the library last wrote to FlightGear: one value per property, kept in
// the order of the last writes. Written again in that order, it leaves a
// FlightGear that has forgotten it (restarted, or overwritten by its own
// weather) as the writes left the one before: FlightGear recomputes some
// properties from others (an entry's temperature from its height, its
// sea-level pressure from its temperature), so the order is part of the
// weather.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "property_client.h"

namespace vantrel::flightgear {

class WrittenProperties {
 public:
  // The write becomes the property's value and the latest write.
  void Remember(const PropertyWrite& write);

  // The value last written to `path`; nothing when it was never written.
  std::optional<std::string> Find(std::string_view path) const;

  // Every property's last write, the oldest first.
  const std::vector<PropertyWrite>& InOrder() const { return writes_; }

 private:
  // A few dozen properties: a search through them costs less than a map's
  // upkeep.
  std::vector<PropertyWrite> writes_;
};

}  // namespace vantrel::flightgear
