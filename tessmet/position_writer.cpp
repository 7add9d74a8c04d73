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
  const std::optional<std::string> held = ReadWholeFile(path);
  return held && *held == line;
}

}  // namespace

bool WritePosition(const std::filesystem::path& folder,
                   const AircraftPosition& position, std::string* why) {
  const std::filesystem::path target = folder / kPositionFileName;
  const std::string line = FormatPosition(position, ::getpid());
  if (Holds(target, line)) return true;
  const Result<void> written = WriteFileReplacing(target, line);
  if (!written.ok() && why != nullptr) *why = written.error();
  return written.ok();
}

}  // namespace vantrel::standin
