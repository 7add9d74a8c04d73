// The text of a METAR file as a load reads it.
//
// The file is the user's (or the download's) and is only ever read: whatever
// the load does with it, and whatever the user answers, not a byte of it
// changes. Its lines end at CR, CR LF or LF. A file with fewer than ten lines
// ending at CR (or CR LF) has every comma, and the blank right after each,
// dropped from the text the load reads; a file with ten or more such lines
// is read with its commas.
#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"

namespace vantrel {

// The file's text, ready to be cut into lines at any newline, or why it
// cannot be read or is no regular file (a folder, a device, a named pipe).
Result<std::string> ReadWeatherFileText(const std::filesystem::path& file);

// What ReadWeatherFileText makes of the bytes it read.
std::string WeatherTextOf(std::string text);

}  // namespace vantrel
