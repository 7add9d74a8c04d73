// The character file (mike.acs): which espeak-ng voice a speech character
// speaks with, and how fast, how high and how loud.
//
// It is a small text file of "key = value" lines; blank lines and lines
// starting with '#' are ignored, and LF, CR LF or CR end a line (a UTF-8
// byte-order mark at the start is skipped):
//
//   language = en-us    the voice's language tag, as espeak-ng lists it
//   variant = m3        an espeak-ng voice variant; empty or absent for none
//   rate = 160          words per minute, 80 to 450 (175 when absent)
//   pitch = 45          0 to 100 (50 when absent)
//   volume = 100        0 to 200, 100 being normal (100 when absent)
//
// A file that cannot be read, a line that is not "key = value", an unknown
// or repeated key, a number out of its range or a missing language makes
// the whole file unusable: nothing is guessed from a half-understood file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vantrel::voice {

struct VoiceSettings {
  std::string language;
  std::string variant;
  int rate = 175;
  int pitch = 50;
  int volume = 100;

  bool operator==(const VoiceSettings&) const = default;
};

// The settings of a character file's text; a failure says what is wrong and
// on which line.
Result<VoiceSettings> ParseCharacterFile(std::string_view text);

Result<VoiceSettings> ReadCharacterFile(const std::filesystem::path& path);

}  // namespace vantrel::voice
