#include "position_writer.h"

#include <unistd.h>

#include <system_error>

#include "core/file_replacement.h"
#include "core/text_lines.h"

namespace vantrel::standin {

namespace {

// Whether the file, or the file a link points to, already holds `line`.
// Only a regular file of the line's length is read: a device in its place
// could have no end.
bool Holds(const std::filesystem::path& path, const std::string& line) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) ||
      std::filesystem::file_size(path, error) != line.size() || error) {
    return false;
  }
  const Result<std::string> held = ReadWholeFile(path);
  return held.ok() && held.value() == line;
}

}  // namespace

Result<void> WritePosition(const std::filesystem::path& folder,
                           const AircraftPosition& position) {
  const std::filesystem::path target = folder / kPositionFileName;
  const std::string line = FormatPosition(position, ::getpid());
  if (Holds(target, line)) return {};
  return WriteFileReplacing(target, line);
}

}  // namespace vantrel::standin
