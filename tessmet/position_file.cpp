#include "position_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>

#include "simweather/call_line.h"

namespace vantrel::standin {

namespace {

// Reads one number and the single space or newline after it. from_chars
// also takes "nan" and "inf", which are no position.
bool ReadField(std::string_view& rest, char separator, double& value) {
  const char* end = rest.data() + rest.size();
  const std::from_chars_result read = std::from_chars(rest.data(), end, value);
  if (read.ec != std::errc() || read.ptr == end || *read.ptr != separator ||
      !std::isfinite(value)) {
    return false;
  }
  rest.remove_prefix(static_cast<size_t>(read.ptr - rest.data()) + 1);
  return true;
}

// A process id: digits only, above 0 (0 and the negative ids name groups of
// processes to the system, never one process), within the system's range.
bool ReadWriter(std::string_view rest, long& writer) {
  if (rest.empty() || rest.back() != '\n') return false;
  rest.remove_suffix(1);
  if (rest.empty() || rest.front() < '1' || rest.front() > '9') return false;
  long long id = 0;
  const std::from_chars_result read =
      std::from_chars(rest.data(), rest.data() + rest.size(), id);
  if (read.ec != std::errc() || read.ptr != rest.data() + rest.size() ||
      id > INT_MAX) {
    return false;
  }
  writer = static_cast<long>(id);
  return true;
}

// A file the simulator could have written: a named pipe or a device in its
// place would hold the reader or never end, so the file is opened without
// waiting and read only when it is a regular file.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file) {
  const int fd =
      ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // A position line is short; anything much longer is not one.
  std::array<char, 256> buffer{};
  size_t used = 0;
  struct stat info {};
  bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  while (whole) {
    const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      whole = got == 0;
      break;
    }
    used += static_cast<size_t>(got);
    if (used == buffer.size()) whole = false;
  }
  ::close(fd);
  if (!whole) return std::nullopt;
  return std::string(buffer.data(), used);
}

}  // namespace

std::string FormatPosition(const AircraftPosition& position, long writer) {
  // The line format of the call log serves here too: the name is left out.
  std::string line = CallLine("")
                         .Real(position.latitude)
                         .Real(position.longitude)
                         .Real(position.altitude)
                         .text();
  return line.substr(1) + " " + std::to_string(writer) + "\n";
}

std::optional<PublishedPosition> ParsePosition(std::string_view text) {
  PublishedPosition published;
  AircraftPosition& position = published.position;
  if (!ReadField(text, ' ', position.latitude) ||
      !ReadField(text, ' ', position.longitude)) {
    return std::nullopt;
  }
  // Three numbers and a line end, or three numbers and the writer.
  std::string_view older = text;
  if (ReadField(older, '\n', position.altitude) && older.empty()) {
    return published;
  }
  if (!ReadField(text, ' ', position.altitude) ||
      !ReadWriter(text, published.writer)) {
    return std::nullopt;
  }
  return published;
}

std::optional<PublishedPosition> ReadPublishedPosition(
    const std::filesystem::path& folder) {
  const std::optional<std::string> text =
      ReadSmallFile(folder / kPositionFileName);
  if (!text) return std::nullopt;
  return ParsePosition(*text);
}

std::optional<AircraftPosition> ReadPosition(
    const std::filesystem::path& folder) {
  const std::optional<PublishedPosition> published =
      ReadPublishedPosition(folder);
  if (!published) return std::nullopt;
  return published->position;
}

std::optional<AircraftPosition> ReadLivePosition(
    const std::filesystem::path& folder) {
  const std::optional<PublishedPosition> published =
      ReadPublishedPosition(folder);
  if (!published || !ProcessRuns(published->writer)) return std::nullopt;
  return published->position;
}

bool ProcessRuns(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  // Another user's process is there too: the system only refuses to signal
  // it.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // An ended process waits as a zombie until its parent reaps it; its state
  // is the first letter after the name in parentheses, which may itself hold
  // blanks and parentheses.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;  // no /proc to ask: the signal's answer stands
  const std::string line((std::istreambuf_iterator<char>(stat)),
                         std::istreambuf_iterator<char>());
  const size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ||
         line[name_end + 2] != 'Z';
}

}  // namespace vantrel::standin
