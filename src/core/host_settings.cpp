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

std::optional<HostSettings> ReadHostSettings(const std::filesystem::path& path,
                                             std::string* why) {
  std::string reason;
  const std::optional<std::string> text = ReadWholeFile(path, &reason);
  if (!text) {
    if (why != nullptr) *why = "cannot read " + path.string() + ": " + reason;
    return std::nullopt;
  }
  const ParsedHostSettings parsed = ParseHostSettings(*text);
  if (parsed.lines_read == 0) {
    if (why != nullptr) *why = path.string() + " is empty";
    return std::nullopt;
  }
  return parsed.settings;
}

}  // namespace vantrel
