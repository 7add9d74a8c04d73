#include "core/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

namespace vantrel {

namespace {

// Where the first line terminator of `text` is, or npos.
size_t FindLineEnd(std::string_view text, LineEnds ends) {
  if (ends == LineEnds::kCrOrCrLf) return text.find('\r');
  // Either of two characters, sixteen bytes at a time where the processor
  // allows: find_first_of looks each character up in the set of terminators,
  // and two single-character searches would each run past the line's end in
  // a file that has only the other terminator.
  const char* const data = text.data();
  const size_t size = text.size();
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const int hits = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    if (hits != 0) return at + static_cast<size_t>(__builtin_ctz(hits));
  }
#endif
  for (; at < size; ++at) {
    if (data[at] == '\n' || data[at] == '\r') return at;
  }
  return std::string_view::npos;
}

// How many characters the terminator at `end` of `text` takes: two for
// CR LF, else one.
size_t TerminatorLength(std::string_view text, size_t end) {
  return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n'
             ? 2
             : 1;
}

}  // namespace

std::optional<std::string_view> LineReader::Next() {
  if (rest_.empty()) return std::nullopt;
  const size_t end = FindLineEnd(rest_, ends_);
  if (end == std::string_view::npos) {
    const std::string_view line = rest_;
    rest_ = {};
    return line;
  }
  const std::string_view line = rest_.substr(0, end);
  rest_.remove_prefix(end + TerminatorLength(rest_, end));
  return line;
}

namespace {

// What a file that no reader takes is, in words.
const char* WhatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

}  // namespace

Result<int> OpenForReading(const std::filesystem::path& path, FileKinds kinds) {
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Error(std::strerror(errno));
  // Looked at through the descriptor, so nothing can take the file's place
  // between the look and the reading.
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    Error error(std::strerror(errno));
    ::close(fd);
    return error;
  }
  const bool pipe_taken =
      kinds == FileKinds::kRegularFileOrPipe && S_ISFIFO(info.st_mode);
  if (!S_ISREG(info.st_mode) && !pipe_taken) {
    ::close(fd);
    return Error(WhatItIs(info.st_mode));
  }
  // A pipe taken on purpose is then read as any pipe: each read waits for
  // its writer. (Reading never waits on a regular file.)
  if (pipe_taken) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      Error error(std::strerror(errno));
      ::close(fd);
      return error;
    }
  }
  return fd;
}

Result<void> CheckFileOrNothing(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
  return Error(WhatItIs(info.st_mode));
}

Result<FileLineReader> FileLineReader::Open(const std::filesystem::path& path,
                                            LineEnds ends, size_t buffer_size,
                                            FileKinds kinds) {
  const Result<int> fd = OpenForReading(path, kinds);
  if (!fd.ok()) return Error(fd.error());
  return FileLineReader(fd.value(), ends, buffer_size);
}

FileLineReader::FileLineReader(int fd, LineEnds ends, size_t buffer_size)
    : fd_(fd), ends_(ends), buffer_(std::max<size_t>(buffer_size, 1), '\0') {}

FileLineReader::FileLineReader(FileLineReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      ends_(other.ends_),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_),
      searched_(other.searched_),
      at_end_(other.at_end_),
      error_(std::move(other.error_)) {}

FileLineReader::~FileLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string_view> FileLineReader::Next() {
  for (;;) {
    const std::string_view unread(buffer_.data() + begin_, end_ - begin_);
    // What was searched before the last read holds no terminator, so a long
    // line coming in small reads is searched once, not once a read.
    size_t end = FindLineEnd(unread.substr(searched_), ends_);
    if (end != std::string_view::npos) end += searched_;
    // A CR as the last character read may be the first half of a CR LF.
    const bool settled =
        end != std::string_view::npos &&
        (at_end_ || end + 1 < unread.size() || unread[end] == '\n');
    if (settled) {
      begin_ += end + TerminatorLength(unread, end);
      searched_ = 0;
      return unread.substr(0, end);
    }
    searched_ = end != std::string_view::npos ? end : unread.size();
    if (at_end_) {
      if (unread.empty()) return std::nullopt;
      begin_ = end_;
      searched_ = 0;
      return unread;
    }
    if (!Fill()) return std::nullopt;
  }
}

bool FileLineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    const ssize_t got =
        ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<size_t>(got);
      return true;
    }
    if (got == 0) {
      at_end_ = true;
      return true;
    }
    if (errno != EINTR) {
      error_ = std::strerror(errno);
      at_end_ = true;
      begin_ = end_;
      searched_ = 0;
      return false;
    }
  }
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

namespace {

std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  return text;
}

}  // namespace

SettingsLineReader::SettingsLineReader(std::string_view text)
    : lines_(WithoutByteOrderMark(text), LineEnds::kAnyNewline) {}

std::optional<std::string_view> SettingsLineReader::Next() {
  const std::optional<std::string_view> line = lines_.Next();
  if (!line) return std::nullopt;
  ++number_;
  return Trim(*line);
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path) {
  const auto fail = [](int error) { return Error(std::strerror(error)); };
  const Result<int> opened = OpenForReading(path, FileKinds::kRegularFile);
  if (!opened.ok()) return Error(opened.error());
  const int fd = opened.value();
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(errno);
  // Read in one go into a buffer of the file's size; a file whose size says
  // nothing (a file under /proc) or that grows meanwhile is read on in
  // larger pieces until its end.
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

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {  // a file that takes nothing more would loop forever
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace vantrel
