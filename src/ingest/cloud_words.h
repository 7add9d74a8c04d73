// The cover words of cloud groups (VV, SKC, CLR, FEW, SCT, BKN, OVC), found
// in one pass over a group: the walk asks for them on every group between the
// visibility and the temperature.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

// One bit per cover word, in the order in which a cloud group is tested for
// them: when a group holds several, the first of this order decides.
enum CloudWord : uint8_t {
  kVerticalVisibility = 1 << 0,  // VV
  kSkyClear = 1 << 1,            // SKC
  kClear = 1 << 2,               // CLR
  kFew = 1 << 3,                 // FEW
  kScattered = 1 << 4,           // SCT
  kBroken = 1 << 5,              // BKN
  kOvercast = 1 << 6,            // OVC
};

// The set of cover words that occur anywhere in `group`.
inline uint8_t CloudWordsIn(std::string_view group) {
  uint8_t words = 0;
  const size_t size = group.size();
  for (size_t i = 0; i + 1 < size; ++i) {
    const char a = group[i];
    const char b = group[i + 1];
    if (a == 'V' && b == 'V') words |= kVerticalVisibility;
    if (i + 2 >= size) continue;
    const char c = group[i + 2];
    if (a == 'S' && b == 'K' && c == 'C') words |= kSkyClear;
    if (a == 'C' && b == 'L' && c == 'R') words |= kClear;
    if (a == 'F' && b == 'E' && c == 'W') words |= kFew;
    if (a == 'S' && b == 'C' && c == 'T') words |= kScattered;
    if (a == 'B' && b == 'K' && c == 'N') words |= kBroken;
    if (a == 'O' && b == 'V' && c == 'C') words |= kOvercast;
  }
  return words;
}

}  // namespace vantrel
