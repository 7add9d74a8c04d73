// A RandomSource for tests that hands out the draws it was given, in order,
// and counts how many were taken, so that a test can check both the values
// derived from each draw and the order in which they were drawn.
#pragma once

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/random.h"

namespace vantrel::testing {

class ScriptedRandom : public RandomSource {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::vector<float> draws)
      : draws_(std::move(draws)) {}
  // Every draw returns `value` (a script that never runs out).
  static ScriptedRandom Always(float value) {
    ScriptedRandom r;
    r.fallback_ = value;
    r.has_fallback_ = true;
    return r;
  }

  float Next() override {
    if (taken_ < draws_.size()) return draws_[taken_++];
    ++taken_;
    if (has_fallback_) return fallback_;
    throw std::logic_error("ScriptedRandom: more draws than scripted");
  }

  size_t taken() const { return taken_; }

 private:
  std::vector<float> draws_;
  size_t taken_ = 0;
  float fallback_ = 0;
  bool has_fallback_ = false;
};

}  // namespace vantrel::testing
