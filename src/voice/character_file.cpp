/*
 * Turns the text of a character file into VoiceSettings, giving up at the first line it cannot
 * accept. ReadCharacterFile loads the text and ParseCharacterFile splits each line at its first
 * '=', then Apply picks the field for the key and checks the value. An error gains context on its
 * way out: Apply gives the reason, the parser adds the line number and the reader adds the path.
 */
#include "voice/character_file.h"

#include <charconv>
#include <set>

#include "core/text_lines.h"

namespace vantrel::voice {
namespace {

// Both bounds are inclusive; a new whole-number setting needs just a field and a row in the table
// below.
struct NumberKey {
  std::string_view name;
  int VoiceSettings::*member;
  int lowest;
  int highest;
};

constexpr NumberKey kNumberKeys[] = {
    {"rate", &VoiceSettings::rate, 80, 450},
    {"pitch", &VoiceSettings::pitch, 0, 100},
    {"volume", &VoiceSettings::volume, 0, 200},
};

// A voice name goes into espeak-ng's voice lookup; plain tags are all it
// ever needs.
bool IsVoiceName(std::string_view value) {
  // An empty value passes, which lets "variant =" mean none; an empty language is caught at the
  // end of ParseCharacterFile.
  for (char c : value) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

// Applies one "key = value" pair, or fails with the reason it cannot.
Result<void> Apply(std::string_view key, std::string_view value,
                   VoiceSettings* settings) {
  if (key == "language" || key == "variant") {
    if (!IsVoiceName(value)) {
      return Error(std::string(key) + " \"" + std::string(value) +
                   "\" is not a voice name (letters, digits, '-' and '_')");
    }
    (key == "language" ? settings->language : settings->variant) = value;
    return {};
  }
  for (const NumberKey& number : kNumberKeys) {
    if (key != number.name) continue;
    int parsed = 0;
    const auto [end, error] =
        std::from_chars(value.data(), value.data() + value.size(), parsed);
    // from_chars stops at the first character that is not part of the number, so the end check
    // refuses "160x" and "45.5". "-5" parses and then fails the range.
    if (error != std::errc() || end != value.data() + value.size() ||
        parsed < number.lowest || parsed > number.highest) {
      return Error(std::string(key) + " must be a whole number from " +
                   std::to_string(number.lowest) + " to " +
                   std::to_string(number.highest) + ", not \"" +
                   std::string(value) + "\"");
    }
    settings->*number.member = parsed;
    return {};
  }
  return Error("unknown setting \"" + std::string(key) + "\"");
}

}  // namespace

Result<VoiceSettings> ParseCharacterFile(std::string_view text) {
  VoiceSettings settings;
  std::set<std::string, std::less<>> seen;
  SettingsLineReader lines(text);
  while (const auto line = lines.Next()) {
    const std::string_view content = *line;
    if (content.empty() || content.front() == '#') continue;
    const auto equals = content.find('=');
    std::string reason;
    if (equals == std::string_view::npos) {
      reason = "not a \"key = value\" line";
    } else {
      const std::string_view key = Trim(content.substr(0, equals));
      if (!seen.emplace(key).second) {
        reason = "\"" + std::string(key) + "\" is given twice";
      } else {
        const Result<void> applied =
            Apply(key, Trim(content.substr(equals + 1)), &settings);
        // Relies on error() being empty after a success, as a non-empty reason ends the parse.
        reason = applied.error();
      }
    }
    if (!reason.empty()) {
      return Error("line " + std::to_string(lines.number()) + ": " + reason);
    }
  }
  // Covers an absent language line and an empty value alike, so no line number is given.
  if (settings.language.empty()) return Error("no language is given");
  return settings;
}

Result<VoiceSettings> ReadCharacterFile(const std::filesystem::path& path) {
  const Result<std::string> text = ReadWholeFile(path);
  if (!text.ok()) {
    return Error("cannot read " + path.string() + ": " + text.error());
  }
  Result<VoiceSettings> settings = ParseCharacterFile(text.value());
  if (!settings.ok()) return Error(path.string() + ", " + settings.error());
  return settings;
}

}  // namespace vantrel::voice
