// The program's own settings file vantrel.cfg: the scroll rate, the Optimize
// check box and the minutes between automatic downloads, three lines read at
// start-up and written once at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vantrel {

inline constexpr const char* kProgramSettingsFileName = "vantrel.cfg";
inline constexpr const char* kDefaultScrollRate = "4";

struct ProgramSettings {
  std::string scroll_rate = kDefaultScrollRate;  // the text of Text1
  int16_t optimize = 1;       // the state of Check1: 0 off, 1 on
  int16_t CheckInterval = 0;  // minutes between automatic downloads
};

// Reads the file line by line into `settings`. A missing file changes nothing
// and is no failure. Fails when the file cannot be read (or is no regular
// file: a named pipe, say), has fewer than three lines, or line 2 or 3 is not
// a 16-bit number (line 2 also not 0, 1 or 2); the lines taken before the
// failing one stay taken, and the reason says what failed. Optimize reads 2,
// the grey state an older check box saved, as on.
Result<void> ReadProgramSettings(const std::filesystem::path& file,
                                 ProgramSettings& settings);

// The three lines as written, each ended by CR LF. A CheckInterval of 0 is
// saved as 30.
std::string FormatProgramSettings(const ProgramSettings& settings);

// Writes the file beside and renames it into place; a file that already
// holds these lines is left alone.
Result<void> WriteProgramSettings(const std::filesystem::path& file,
                                  const ProgramSettings& settings);

// The scroll rate as start-up leaves it, the rate the ticker will use: "4"
// unless the text is a number whose 16-bit value is at least 1; that value,
// 20 at most, otherwise.
std::string RepairScrollRate(std::string_view text);

// Fails, with what the rate box says when it loses the focus, unless the
// rate is from 1 to 20.
Result<void> CheckScrollRate(std::string_view text);

}  // namespace vantrel
