/*
 * Appends calls to a text log and parses such lines back into a name and its numbers, keeping no
 * state between calls.
 */
#include "call_log.h"

#include <charconv>
#include <cstdio>

namespace vantrel::standin {

bool AppendCall(const std::filesystem::path& folder, const std::string& line) {
  const std::filesystem::path path = folder / kCallLogFileName;
  std::FILE* file = std::fopen(path.string().c_str(), "ab");
  if (file == nullptr) return false;
  // One write of the whole line, so a reader following the file never meets
  // two calls interleaved.
  const std::string whole = line + "\n";
  const bool written =
      std::fwrite(whole.data(), 1, whole.size(), file) == whole.size();
  // Closing flushes buffered bytes and can fail too; it stands first so that the file is closed
  // even after a short write.
  return std::fclose(file) == 0 && written;
}

std::optional<LoggedCall> ParseCall(std::string_view line) {
  size_t space = line.find(' ');
  LoggedCall call{std::string(line.substr(0, space)), {}};
  if (call.name.empty()) return std::nullopt;
  while (space != std::string_view::npos) {
    line.remove_prefix(space + 1);
    space = line.find(' ');
    const std::string_view field = line.substr(0, space);
    const char* end = field.data() + field.size();
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(field.data(), end, value);
    // Rejects "20x", where reading stops before the end, and the empty field that a doubled or
    // trailing space leaves.
    if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
    call.args.push_back(value);
  }
  return call;
}

}  // namespace vantrel::standin
