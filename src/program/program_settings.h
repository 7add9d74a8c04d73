// The program's own settings file vantrel.cfg: the scroll rate, the Optimize
// check box and the minutes between automatic downloads, three lines read at
// start-up and written once at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vantrel {

inline constexpr const char* kProgramSettingsFileName = "vantrel.cfg";
inline constexpr const char* kDefaultScrollRate = "4";
// The download interval of a first start, as saved for an unset one.
inline constexpr int16_t kDefaultCheckInterval = 30;

struct ProgramSettings {
  std::string scroll_rate = kDefaultScrollRate;  // the text of Text1
  int16_t optimize = 1;  // the state of Check1: 0 off, 1 on
  // Minutes between automatic downloads.
  int16_t CheckInterval = kDefaultCheckInterval;
};

// Reads the file line by line (lines as SettingsLineReader cuts them) into
// `settings`. A line that is missing or cannot be used keeps the value
// `settings` had, and the other lines are taken all the same: line 1 must be
// a whole number from 1 to 20, line 2 0, 1 or 2 (the grey state an older
// check box saved, read as on), line 3 0 (not set) or 15 to 90. A file that
// cannot be read (or is no regular file: a named pipe, say) keeps them all.
// Returns what could not be used, each naming the file, the line and the
// value kept; nothing for a good file or a missing one (a first start).
std::vector<std::string> ReadProgramSettings(const std::filesystem::path& file,
                                             ProgramSettings& settings);

// The three lines as written, each ended by CR LF. A CheckInterval of 0, or
// one outside 15 to 90, is saved as 30: what is saved is always read back.
std::string FormatProgramSettings(const ProgramSettings& settings);

// Writes the file beside and renames it into place; a file that already
// holds these lines is left alone.
Result<void> WriteProgramSettings(const std::filesystem::path& file,
                                  const ProgramSettings& settings);

// Fails, with what the rate box says when it loses the focus, unless the
// rate is from 1 to 20.
Result<void> CheckScrollRate(std::string_view text);

}  // namespace vantrel
