#include "log_follower.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

namespace vantrel::standin {

namespace {

std::optional<FileIdentity> IdentityOfOpen(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// The bytes from `offset` to the end of the file, or to `limit` bytes.
std::string ReadFrom(int fd, uint64_t offset, size_t limit = SIZE_MAX) {
  std::string text;
  char buffer[16384];
  while (text.size() < limit) {
    const size_t wanted = std::min(sizeof buffer, limit - text.size());
    const ssize_t got =
        ::pread(fd, buffer, wanted, static_cast<off_t>(offset + text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

// True when the file holds `line` just before the offset `end`. A file
// emptied or rewritten in place almost never does; one that does holds the
// same calls up to there, so reading on from `end` shows the same weather.
bool HoldsLineBefore(int fd, uint64_t end, const std::string& line) {
  if (line.size() > end) return false;
  return ReadFrom(fd, end - line.size(), line.size()) == line;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

LogFollower::~LogFollower() {
  if (fd_ >= 0) ::close(fd_);
}

void LogFollower::Restart() {
  // Nothing handed out means nothing on show to take back.
  restarted_ = restarted_ || offset_ > 0;
  offset_ = 0;
  last_line_.clear();
}

std::vector<std::string> LogFollower::NewLines() {
  restarted_ = false;
  const int at_path = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0) {
    const std::optional<FileIdentity> followed = IdentityOfOpen(fd_);
    if (at_path < 0 || !followed || IdentityOfOpen(at_path) != followed) {
      ::close(fd_);
      fd_ = -1;
      Restart();
    }
  }
  if (fd_ < 0) {
    fd_ = at_path;
  } else if (at_path >= 0) {
    ::close(at_path);
  }
  std::vector<std::string> lines;
  if (fd_ < 0) return lines;
  if (offset_ > 0 && !HoldsLineBefore(fd_, offset_, last_line_)) Restart();

  const std::string text = ReadFrom(fd_, offset_);
  std::string_view rest = text;
  // The piece after the last newline has no newline yet and is left for the
  // next look.
  for (size_t end = rest.find('\n'); end != std::string_view::npos;
       end = rest.find('\n')) {
    std::string_view line = rest.substr(0, end);
    offset_ += end + 1;
    last_line_ = std::string(rest.substr(0, end + 1));
    rest.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace vantrel::standin
