// Reading a gzip-compressed file whole, as Debian ships weather-util's station
// lists; the station database and the waypoint list are built from them.
#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"

namespace vantrel {

// The uncompressed content, or a failure when the file cannot be read, is cut
// off or is not gzip data (an empty file is not either).
Result<std::string> ReadGzipFile(const std::filesystem::path& path);

}  // namespace vantrel
