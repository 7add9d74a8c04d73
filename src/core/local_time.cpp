/*
 * Formats a time point in the system's time zone, using localtime_r because localtime shares one
 * static result between threads.
 */
#include "core/local_time.h"

#include <ctime>

namespace vantrel {

std::string LocalTime(std::chrono::system_clock::time_point when,
                      const char* format) {
  const std::time_t time = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&time, &local);
  char text[64];
  // strftime returns 0 when the text does not fit in 64 bytes, which gives an empty string.
  return std::string(text, std::strftime(text, sizeof text, format, &local));
}

}  // namespace vantrel
