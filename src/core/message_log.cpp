#include "core/message_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "core/file_replacement.h"
#include "core/local_time.h"
#include "core/text_lines.h"

namespace vantrel {

namespace {

// Enough for any window that shows the log.
constexpr size_t kRecentKept = 1000;

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return line;
}

// Appends to a plain file only: a named pipe in the file's place would hold
// the program until someone read it, a device is not ours to write.
bool AppendToPlainFile(const std::filesystem::path& file,
                       const std::string& bytes) {
  const int fd =
      ::open(file.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat info {};
  const bool written =
      ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && WriteAll(fd, bytes);
  ::close(fd);
  return written;
}

}  // namespace

std::string LogLine(std::string_view what, std::string_view text,
                    std::string_view detail) {
  std::string line =
      LocalTime(std::chrono::system_clock::now(), "%Y-%m-%d %H:%M:%S") + "\t" +
      OneLine(what) + "\t" + OneLine(text);
  if (!detail.empty()) line += "\t" + OneLine(detail);
  return line;
}

MessageLog::MessageLog(std::filesystem::path file, size_t limit)
    : file_(std::move(file)), limit_(limit) {}

void MessageLog::Add(std::string_view what, std::string_view text,
                     std::string_view detail, bool progress) {
  std::string line = LogLine(what, text, detail);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (progress) {
    held_progress_ = std::move(line);
    return;
  }
  if (!held_progress_.empty()) {
    Write(held_progress_);
    held_progress_.clear();
  }
  Write(line);
}

void MessageLog::Write(const std::string& line) {
  recent_.push_back(line);
  if (recent_.size() > kRecentKept) recent_.pop_front();
  if (AppendToPlainFile(file_, line + "\n")) TrimIfLarge();
}

// Keeps the newer half, from the first whole line in it; the newest entry
// stays whole even when it alone is longer than that half.
void MessageLog::TrimIfLarge() {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file_, error);
  if (error || size <= limit_) return;
  Result<std::string> content = ReadWholeFile(file_);
  if (!content.ok() || content.value().size() < 2) return;
  const std::string& text = content.value();
  size_t cut = text.find('\n', text.size() - limit_ / 2);
  if (cut + 1 >= text.size()) cut = text.rfind('\n', text.size() - 2);
  if (cut == std::string::npos) return;
  static_cast<void>(
      WriteFileReplacing(file_, std::string_view(text).substr(cut + 1)));
}

std::vector<std::string> MessageLog::Last(size_t count) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines;
  if (Result<std::string> content = ReadWholeFile(file_); content.ok()) {
    for (const std::string_view line :
         SplitLines(content.value(), LineEnds::kAnyNewline)) {
      lines.emplace_back(line);
    }
  } else {
    lines.assign(recent_.begin(), recent_.end());
  }
  if (!held_progress_.empty()) lines.push_back(held_progress_);
  if (lines.size() > count) {
    lines.erase(lines.begin(), lines.end() - static_cast<ptrdiff_t>(count));
  }
  return lines;
}

}  // namespace vantrel
