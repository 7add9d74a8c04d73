#include "core/text_lines.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

namespace vantrel {

std::optional<std::string_view> LineReader::Next() {
  if (rest_.empty()) return std::nullopt;
  // Searches for single characters (memchr underneath) rather than
  // find_first_of, which looks each character up in the set of terminators
  // and costs more than the decoding of a short line. Any newline is sought a
  // window at a time, so that neither search runs far past the line's end in
  // a file that has only the other terminator.
  size_t end = std::string_view::npos;
  if (ends_ == LineEnds::kCrOrCrLf) {
    end = rest_.find('\r');
  } else {
    constexpr size_t kWindow = 256;
    for (size_t from = 0; from < rest_.size(); from += kWindow) {
      const std::string_view window = rest_.substr(from, kWindow);
      const size_t lf = window.find('\n');
      const size_t cr = window.substr(0, lf).find('\r');
      const size_t found = cr != std::string_view::npos ? cr : lf;
      if (found != std::string_view::npos) {
        end = from + found;
        break;
      }
    }
  }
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

std::string_view Trim(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(errno);
  // A folder opens like a file here but has no content to read.
  if (S_ISDIR(info.st_mode)) return fail(EISDIR);
  // Read in one go into a buffer of the file's size; a file whose size says
  // nothing (a pipe, a file under /proc) or that grows meanwhile is read on
  // in larger pieces until its end.
  std::string content;
  size_t filled = 0;
  size_t capacity = info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1
                                     : size_t{1} << 16;
  for (;;) {
    content.resize(capacity);
    const ssize_t got = ::read(fd, content.data() + filled, capacity - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
    if (filled == capacity) capacity *= 2;
  }
  content.resize(filled);
  return content;
}

namespace {

bool Failed(std::string* why, const std::string& reason) {
  if (why != nullptr) *why = reason;
  return false;
}

std::string SystemReason() { return std::strerror(errno); }

}  // namespace
std::optional<FileText> FileText::Open(const std::filesystem::path& path,
                                       std::string* why) {
  FileText file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      const size_t size = static_cast<size_t>(info.st_size);
      // Populated at once, so the walk over the text takes no page faults.
      void* mapping =
          ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (mapping != MAP_FAILED) {
        file.mapping_ = mapping;
        file.mapped_size_ = size;
        file.text_ = std::string_view(static_cast<const char*>(mapping), size);
      }
    }
    ::close(fd);
  }
  if (file.mapping_ == nullptr) {
    std::optional<std::string> read = ReadWholeFile(path, why);
    if (!read) return std::nullopt;
    file.read_ = *std::move(read);
    file.text_ = file.read_;
  }
  return file;
}

FileText::FileText(FileText&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mapped_size_(std::exchange(other.mapped_size_, 0)),
      read_(std::move(other.read_)),
      text_(mapping_ != nullptr ? other.text_ : std::string_view(read_)) {
  other.text_ = {};
}

FileText::~FileText() {
  if (mapping_ != nullptr) ::munmap(mapping_, mapped_size_);
}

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
