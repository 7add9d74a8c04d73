// The random draws of a load.
//
// The decoder and the second pass of a load draw uniform single-precision
// values in [0, 1) from one generator, seeded from the clock at the start of
// each load. They take the generator as a parameter so that tests can script
// every draw and check each formula to the unit.
#pragma once

#include <cstdint>
#include <random>

namespace vantrel {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform value in [0, 1); never 1.0.
  virtual float Next() = 0;
};

class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed) : engine_(seed) {}
  // Seeded from the clock, as every load is.
  static SeededRandom FromClock();

  float Next() override;

 private:
  std::mt19937 engine_;
};

}  // namespace vantrel
