// What the readers of the settings files the user may edit say about a line
// or a key they cannot use, and how they read a number in its range.
//
// Every such message has one shape, so that a user finds the file and the
// line whatever file it is about: "<file>, line <n>: <what was wrong>; <what
// is used instead>." (or "<file>: ..." for the file as a whole).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/result.h"

namespace vantrel {

// One thing a reader could not use, before the file's name is known: the
// line (0 for the file as a whole), what was wrong, and what is used instead.
struct SettingsProblem {
  int line = 0;
  std::string what;         // "\"400\" is out of range (0 to 360)"
  std::string consequence;  // "the wind overrides are off"
};

// The problem in the shape above, naming `file`.
std::string Describe(const std::filesystem::path& file,
                     const SettingsProblem& problem);
std::vector<std::string> Describe(const std::filesystem::path& file,
                                  const std::vector<SettingsProblem>& problems);

// What is wrong with a value that cannot be read as a whole number from
// `lowest` to `highest`, after rounding halves to even: it is empty ("no
// number is given"), is not a number ("\"high\" is not a number") or lies
// outside
// ("\"400\" is out of range (0 to 360)").
std::string NumberProblem(std::string_view text, double lowest, double highest);

// `text` as a whole number from `lowest` to `highest` (rounded halves to
// even), or what is wrong with it (NumberProblem).
template <typename Int>
Result<Int> ReadSettingNumber(std::string_view text, Int lowest, Int highest) {
  Int value = 0;
  if (ReadInto(text, value) && value >= lowest && value <= highest) {
    return value;
  }
  return Error(NumberProblem(text, lowest, highest));
}

}  // namespace vantrel
