// Names and texts made of a prefix and a number, for tests that need many.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::testing {

// The prefix with the number appended ("K100"). Built by appending rather
// than by `"K" + std::to_string(n)`: at -O3 g++ 12 takes the insert that
// expression makes for an overlapping copy and warns (-Wrestrict).
inline std::string Numbered(std::string_view prefix, long long number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

}  // namespace vantrel::testing
