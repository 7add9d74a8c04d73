/*
 * Keeps property writes in a vector searched by exact path, each new write displacing the earlier
 * one for its path.
 */
#include "written_properties.h"

#include <algorithm>

namespace vantrel::flightgear {

void WrittenProperties::Remember(const PropertyWrite& write) {
  // Erased, not updated in place: writes to A, B, then A must leave B, A.
  std::erase_if(writes_, [&write](const PropertyWrite& earlier) {
    return earlier.path == write.path;
  });
  writes_.push_back(write);
}

std::optional<nlohmann::json> WrittenProperties::Find(
    std::string_view path) const {
  const auto found =
      std::find_if(writes_.begin(), writes_.end(),
                   [path](const PropertyWrite& w) { return w.path == path; });
  if (found == writes_.end()) return std::nullopt;
  return found->value;
}

}  // namespace vantrel::flightgear
