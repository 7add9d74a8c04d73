/*
 * Words the messages about unusable settings: NumberProblem says what is wrong with one value, and
 * Describe sets such a reason between the file's name and line and the consequence.
 */
#include "core/settings_file.h"

namespace vantrel {

namespace {

std::string WholeNumber(double value) {
  return std::to_string(static_cast<long long>(value));
}

}  // namespace

std::string Describe(const std::filesystem::path& file,
                     const SettingsProblem& problem) {
  std::string text = file.string();
  if (problem.line > 0) text += ", line " + std::to_string(problem.line);
  text += ": " + problem.what;
  if (!problem.consequence.empty()) text += "; " + problem.consequence;
  return text + ".";
}

std::vector<std::string> Describe(
    const std::filesystem::path& file,
    const std::vector<SettingsProblem>& problems) {
  std::vector<std::string> described;
  described.reserve(problems.size());
  for (const SettingsProblem& problem : problems) {
    described.push_back(Describe(file, problem));
  }
  return described;
}

std::string NumberProblem(std::string_view text, double lowest,
                          double highest) {
  if (text.empty()) return "no number is given";
  const std::string quoted = "\"" + std::string(text) + "\"";
  // The bounds are not compared here: the caller has already turned the value down, so a text that
  // does read as a number, such as "400" for 0 to 360, is reported as out of range.
  if (!ReadNumber(text)) return quoted + " is not a number";
  return quoted + " is out of range (" + WholeNumber(lowest) + " to " +
         WholeNumber(highest) + ")";
}

}  // namespace vantrel
