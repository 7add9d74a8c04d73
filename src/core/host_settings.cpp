/*
 * Turns key=value text into one settings object that starts at its defaults and is changed line by
 * line. The file is read whole first, so a failed read yields an error and no half-filled
 * settings.
 */
#include "core/host_settings.h"

#include "core/numbers.h"
#include "core/text_lines.h"

namespace vantrel {

namespace {

void ApplyLine(std::string_view line, HostSettings& settings) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  if (key == "UnlimitedVis") {
    ReadInto(value, settings.UnlimitedVis);
  } else if (key == "UOM") {
    // Copied into a string of its own, since the value is only a view into the text. Unlike a
    // number, an empty value is stored: "UOM=" clears an earlier unit.
    settings.UOM = value;
  } else if (key == "MaxTurb") {
    ReadInto(value, settings.MaxTurb);
  } else if (key == "Wind") {
    settings.Wind = value != "False";
  }
}

}  // namespace

ParsedHostSettings ParseHostSettings(std::string_view text) {
  ParsedHostSettings parsed;
  LineReader lines(text, LineEnds::kCrOrCrLf);
  while (const std::optional<std::string_view> line = lines.Next()) {
    ++parsed.lines_read;
    ApplyLine(*line, parsed.settings);
  }
  return parsed;
}

Result<HostSettings> ReadHostSettings(const std::filesystem::path& path) {
  const Result<std::string> text = ReadWholeFile(path);
  if (!text.ok()) {
    return Error("cannot read " + path.string() + ": " + text.error());
  }
  const ParsedHostSettings parsed = ParseHostSettings(text.value());
  // Only a count of zero fails; a file of unknown keys succeeds with the defaults.
  if (parsed.lines_read == 0) return Error(path.string() + " is empty");
  return parsed.settings;
}

}  // namespace vantrel
