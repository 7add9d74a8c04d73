/*
 * Turns key=value text into a SimulatorSettings that starts from the defaults, so a missing or
 * unusable entry simply changes nothing. The file is read whole and split into lines, and Apply
 * gets each line's trimmed key and value and sets at most one field. Nothing is cached: asking for
 * the window class reads the file again.
 */
#include "core/simulator_settings.h"

#include <charconv>
#include <optional>

#include "core/text_lines.h"

namespace vantrel {

namespace {

std::optional<int> WholeNumber(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so "80x" yields 80 and is refused only
  // because `end` falls short of the text's end.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

void Apply(std::string_view key, std::string_view value,
           SimulatorSettings& settings) {
  if (value.empty()) return;
  if (key == "window_class") {
    // Copied, because `value` is a view into the file's text, which is gone once
    // ReadSimulatorSettings returns.
    settings.window_class = std::string(value);
  } else if (key == "port") {
    if (const std::optional<int> port = WholeNumber(value, 1, 65535)) {
      settings.port = *port;
    }
  } else if (key == "timeout_ms") {
    // A minute at most: a longer wait would freeze the program's window.
    if (const std::optional<int> ms = WholeNumber(value, 1, 60000)) {
      settings.timeout = std::chrono::milliseconds(*ms);
    }
  }
}

}  // namespace

SimulatorSettings ParseSimulatorSettings(std::string_view text) {
  SimulatorSettings settings;
  for (std::string_view line : SplitLines(text, LineEnds::kAnyNewline)) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    Apply(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)),
          settings);
  }
  return settings;
}

SimulatorSettings ReadSimulatorSettings(const std::filesystem::path& folder) {
  const Result<std::string> text =
      ReadWholeFile(folder / kSimulatorSettingsFileName);
  return text.ok() ? ParseSimulatorSettings(text.value()) : SimulatorSettings{};
}

std::string SimulatorWindowClass(const std::filesystem::path& folder) {
  return ReadSimulatorSettings(folder).window_class;
}

}  // namespace vantrel
