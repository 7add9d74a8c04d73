#include "log_follower.h"

#include <fstream>

namespace vantrel::standin {

namespace {

// True when `file` holds `line` just before the offset `end`. A file that
// was removed and written anew, or emptied, almost never does, whatever its
// length; one that does holds the same calls up to there, so reading on from
// `end` shows the same weather.
bool HoldsLineBefore(std::ifstream& file, uint64_t end,
                     const std::string& line) {
  if (line.size() > end) return false;
  std::string found(line.size(), '\0');
  file.seekg(static_cast<std::streamoff>(end - line.size()));
  file.read(found.data(), static_cast<std::streamsize>(found.size()));
  return file && found == line;
}

}  // namespace

std::vector<std::string> LogFollower::NewLines() {
  restarted_ = false;
  std::ifstream file(path_, std::ios::binary);
  if (offset_ > 0 &&
      !(file.is_open() && HoldsLineBefore(file, offset_, last_line_))) {
    restarted_ = true;
    offset_ = 0;
    last_line_.clear();
  }
  std::vector<std::string> lines;
  if (!file.is_open()) return lines;
  file.clear();  // the look for the last line may have run past the end
  if (!file.seekg(static_cast<std::streamoff>(offset_))) return lines;
  std::string line;
  while (std::getline(file, line)) {
    // getline stops at the end of the file too: that piece has no newline
    // yet and is left for the next look.
    if (file.eof()) break;
    offset_ += line.size() + 1;
    last_line_ = line + '\n';
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vantrel::standin
