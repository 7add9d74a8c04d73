/*
 * Turns key=value text into HostSettings, collecting problems instead of stopping at them.
 * ParseHostSettings passes each line to ApplyLine, which writes straight into the settings, so
 * later lines override earlier ones; keys never seen are reported after the last line.
 * ReadHostSettings adds the file access and fails only when the file cannot be read or yields no
 * line.
 */
#include "core/host_settings.h"

#include <limits>

#include "core/text_lines.h"

namespace vantrel {

namespace {

// The keys in the order of the file the host product writes.
enum Key { kUnlimitedVis, kUOM, kMaxTurb, kWind, kKeys };
// Indexed by Key, so the two lists must keep the same order.
constexpr const char* kKeyNames[kKeys] = {"UnlimitedVis", "UOM", "MaxTurb",
                                          "Wind"};

// How the value in use is named in a message.
std::string InUse(Key key, const HostSettings& settings) {
  switch (key) {
    case kUnlimitedVis:
      return std::to_string(settings.UnlimitedVis) + " is used";
    case kUOM:
      return settings.UOM.empty() ? std::string("an empty UOM is used")
                                  : "\"" + settings.UOM + "\" is used";
    case kMaxTurb:
      return std::to_string(settings.MaxTurb) + " is used";
    default:
      return settings.Wind ? "winds are on" : "winds are off";
  }
}

// A cap: a whole number, not below nothing.
void ReadCap(std::string_view value, int line, Key key, int16_t& cap,
             ParsedHostSettings& parsed) {
  // The accepted range is 0 to 32767. On failure cap is left alone before InUse reads it: after
  // MaxTurb=5, a line MaxTurb=-1 is reported with "5 is used".
  const Result<int16_t> read =
      ReadSettingNumber<int16_t>(value, 0, std::numeric_limits<int16_t>::max());
  if (read.ok()) {
    cap = read.value();
    return;
  }
  parsed.problems.push_back({line,
                             std::string(kKeyNames[key]) + ": " + read.error(),
                             InUse(key, parsed.settings)});
}

// Applies the line; the key it set, or kKeys.
Key ApplyLine(std::string_view line, int number, ParsedHostSettings& parsed) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return kKeys;
  // Not trimmed, unlike the value: "UOM =M" has the key "UOM " and matches nothing.
  const std::string_view key = line.substr(0, equals);
  const std::string_view value = Trim(line.substr(equals + 1));
  HostSettings& settings = parsed.settings;
  if (key == kKeyNames[kUnlimitedVis]) {
    ReadCap(value, number, kUnlimitedVis, settings.UnlimitedVis, parsed);
    // Returned even if the value was refused, so that a bad key is not reported a second time as
    // missing.
    return kUnlimitedVis;
  }
  if (key == kKeyNames[kUOM]) {
    settings.UOM = value;
    return kUOM;
  }
  if (key == kKeyNames[kMaxTurb]) {
    ReadCap(value, number, kMaxTurb, settings.MaxTurb, parsed);
    return kMaxTurb;
  }
  if (key == kKeyNames[kWind]) {
    // "false", "0" and an empty value all turn winds on.
    settings.Wind = value != "False";
    return kWind;
  }
  return kKeys;
}

}  // namespace

ParsedHostSettings ParseHostSettings(std::string_view text) {
  ParsedHostSettings parsed;
  bool given[kKeys] = {};
  SettingsLineReader lines(text);
  while (const std::optional<std::string_view> line = lines.Next()) {
    ++parsed.lines_read;
    const Key key = ApplyLine(*line, lines.number(), parsed);
    if (key != kKeys) given[key] = true;
  }
  for (int key = 0; key < kKeys; ++key) {
    if (given[key]) continue;
    parsed.problems.push_back({0, std::string(kKeyNames[key]) + " is missing",
                               InUse(static_cast<Key>(key), parsed.settings)});
  }
  return parsed;
}

Result<HostSettingsRead> ReadHostSettings(const std::filesystem::path& path) {
  const Result<std::string> text = ReadWholeFile(path);
  if (!text.ok()) {
    return Error("cannot read " + path.string() + ": " + text.error());
  }
  ParsedHostSettings parsed = ParseHostSettings(text.value());
  // Lines without any known key are enough to succeed, with each key then reported as missing.
  if (parsed.lines_read == 0) return Error(path.string() + " is empty");
  return HostSettingsRead{std::move(parsed.settings),
                          Describe(path, parsed.problems)};
}

}  // namespace vantrel
