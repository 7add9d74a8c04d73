#include "voice/character_file.h"

#include <charconv>
#include <set>

#include "core/text_lines.h"

namespace vantrel::voice {
namespace {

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
  for (char c : value) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

// Applies one "key = value" pair; false with the reason when it cannot.
bool Apply(std::string_view key, std::string_view value,
           VoiceSettings* settings, std::string* why) {
  if (key == "language" || key == "variant") {
    if (!IsVoiceName(value)) {
      *why = std::string(key) + " \"" + std::string(value) +
             "\" is not a voice name (letters, digits, '-' and '_')";
      return false;
    }
    (key == "language" ? settings->language : settings->variant) = value;
    return true;
  }
  for (const NumberKey& number : kNumberKeys) {
    if (key != number.name) continue;
    int parsed = 0;
    const auto [end, error] =
        std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error != std::errc() || end != value.data() + value.size() ||
        parsed < number.lowest || parsed > number.highest) {
      *why = std::string(key) + " must be a whole number from " +
             std::to_string(number.lowest) + " to " +
             std::to_string(number.highest) + ", not \"" + std::string(value) +
             "\"";
      return false;
    }
    settings->*number.member = parsed;
    return true;
  }
  *why = "unknown setting \"" + std::string(key) + "\"";
  return false;
}

}  // namespace

std::optional<VoiceSettings> ParseCharacterFile(std::string_view text,
                                                std::string* why) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  VoiceSettings settings;
  std::set<std::string, std::less<>> seen;
  LineReader lines(text, LineEnds::kAnyNewline);
  int number = 0;
  while (const auto line = lines.Next()) {
    ++number;
    const std::string_view content = Trim(*line);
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
        Apply(key, Trim(content.substr(equals + 1)), &settings, &reason);
      }
    }
    if (!reason.empty()) {
      *why = "line " + std::to_string(number) + ": " + reason;
      return std::nullopt;
    }
  }
  if (settings.language.empty()) {
    *why = "no language is given";
    return std::nullopt;
  }
  return settings;
}

std::optional<VoiceSettings> ReadCharacterFile(
    const std::filesystem::path& path, std::string* why) {
  std::string read_error;
  const std::optional<std::string> text = ReadWholeFile(path, &read_error);
  if (!text) {
    *why = "cannot read " + path.string() + ": " + read_error;
    return std::nullopt;
  }
  std::string parse_error;
  std::optional<VoiceSettings> settings =
      ParseCharacterFile(*text, &parse_error);
  if (!settings) *why = path.string() + ", " + parse_error;
  return settings;
}

}  // namespace vantrel::voice
