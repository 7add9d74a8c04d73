#include "core/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vantrel {

std::optional<std::string_view> LineReader::Next() {
  if (rest_.empty()) return std::nullopt;
  const char* terminators = ends_ == LineEnds::kCrOrCrLf ? "\r" : "\r\n";
  const size_t end = rest_.find_first_of(terminators);
  if (end == std::string_view::npos) {
    const std::string_view line = rest_;
    rest_ = {};
    return line;
  }
  const std::string_view line = rest_.substr(0, end);
  size_t skip = 1;
  if (rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n') {
    skip = 2;
  }
  rest_.remove_prefix(end + skip);
  return line;
}

std::vector<std::string_view> SplitLines(std::string_view text, LineEnds ends) {
  std::vector<std::string_view> lines;
  LineReader reader(text, ends);
  while (const std::optional<std::string_view> line = reader.Next()) {
    lines.push_back(*line);
  }
  return lines;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         std::string* why) {
  const auto fail = [why](int error) -> std::optional<std::string> {
    if (why != nullptr) *why = std::strerror(error);
    return std::nullopt;
  };
  // A folder opens like a file here but has no content to read.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return fail(EISDIR);
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(errno != 0 ? errno : EIO);
  std::string content((std::istreambuf_iterator<char>(in)),
                      std::istreambuf_iterator<char>());
  if (in.bad()) return fail(EIO);
  return content;
}

namespace {

bool Failed(std::string* why, const std::string& reason) {
  if (why != nullptr) *why = reason;
  return false;
}

std::string SystemReason() { return std::strerror(errno); }

}  // namespace

bool WriteFileReplacing(const std::filesystem::path& path,
                        std::string_view content, std::string* why) {
  std::error_code error;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, error)) {
    target = std::filesystem::weakly_canonical(path, error);
    if (error) return Failed(why, error.message());
  }
  mode_t mode = 0644;
  struct stat old_file;
  if (::stat(target.c_str(), &old_file) == 0) {
    if (!S_ISREG(old_file.st_mode)) return Failed(why, "not a regular file");
    mode = old_file.st_mode & 07777;
  }

  std::string temp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Failed(why, SystemReason());
  const char* data = content.data();
  size_t left = content.size();
  bool written = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  std::string reason = written ? std::string() : SystemReason();
  if (written && ::fchmod(fd, mode) != 0) {
    written = false;
    reason = SystemReason();
  }
  if (written && ::fsync(fd) != 0) {
    written = false;
    reason = SystemReason();
  }
  if (::close(fd) != 0 && written) {
    written = false;
    reason = SystemReason();
  }
  if (written && ::rename(temp.c_str(), target.c_str()) != 0) {
    written = false;
    reason = SystemReason();
  }
  if (!written) {
    ::unlink(temp.c_str());
    return Failed(why, reason);
  }
  return true;
}

}  // namespace vantrel
