// A moment as the pilot's clock shows it, for texts that say when something
// happened.
#pragma once

#include <chrono>
#include <string>

namespace vantrel {

// `when` in local time, in the strftime `format` ("%H:%M").
std::string LocalTime(std::chrono::system_clock::time_point when,
                      const char* format);

}  // namespace vantrel
