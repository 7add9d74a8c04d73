#include "core/text_lines.h"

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

bool WriteFileReplacing(const std::filesystem::path& path,
                        std::string_view content) {
  std::filesystem::path temp = path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  if (error) {
    std::filesystem::remove(temp, error);
    return false;
  }
  return true;
}

}  // namespace vantrel
