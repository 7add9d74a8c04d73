// The download links: the lines of metlinks.txt in the program's folder, and
// the hour placeholders a link may hold.
//
// METAR services publish one file per hour of the day, so a link that is
// fetched on a schedule names the hour of the fetch with `{HH}` (the current
// UTC hour) or `{HH-1}` (the hour before, the last complete one); a link
// without a placeholder is fetched exactly as written.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vantrel {

inline constexpr const char* kLinksFileName = "metlinks.txt";

// Fills an empty `links` with the lines of metlinks.txt, in the file's order,
// as SettingsLineReader cuts them (LF, CR LF or CR end a line, a byte-order
// mark and the blanks at a line's ends are dropped); an empty line gives an
// empty entry. A list that already holds an entry is left as it is, and a
// missing or unreadable file (or one that is no regular file: a named pipe,
// say) leaves it empty and fails with the reason.
Result<void> LoadLinks(std::vector<std::string>& links,
                       const std::filesystem::path& program_folder);

// The address to fetch for `link` at the moment `now`.
std::string ExpandLink(std::string_view link,
                       std::chrono::system_clock::time_point now);

}  // namespace vantrel
