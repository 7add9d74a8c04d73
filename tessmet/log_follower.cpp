#include "log_follower.h"

#include <fstream>
#include <system_error>

namespace vantrel::standin {

std::vector<std::string> LogFollower::NewLines() {
  restarted_ = false;
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path_, error);
  if (error || size < offset_) {
    restarted_ = offset_ > 0;
    offset_ = 0;
    if (error) return {};
  }
  std::vector<std::string> lines;
  std::ifstream file(path_, std::ios::binary);
  if (!file || !file.seekg(static_cast<std::streamoff>(offset_))) return lines;
  std::string line;
  while (std::getline(file, line)) {
    // getline stops at the end of the file too: that piece has no newline
    // yet and is left for the next look.
    if (file.eof()) break;
    offset_ += line.size() + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vantrel::standin
