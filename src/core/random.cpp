#include "core/random.h"

#include <chrono>

namespace vantrel {

SeededRandom SeededRandom::FromClock() {
  return SeededRandom(static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
}

float SeededRandom::Next() {
  // The top 24 bits fill a float's significand exactly, so the value is a
  // multiple of 2^-24 below 1.
  return static_cast<float>(engine_() >> 8) * 0x1p-24f;
}

}  // namespace vantrel
