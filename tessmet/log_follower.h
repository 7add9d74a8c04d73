// Follows a file that another process appends lines to: each look hands out
// the lines completed since the last one. A line still being written (no
// newline yet) waits for the next look, so a half-written call is never read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::standin {

class LogFollower {
 public:
  explicit LogFollower(std::filesystem::path path) : path_(std::move(path)) {}

  // The lines completed since the last call. When the file no longer holds
  // the last line handed out where it stood (removed, emptied or replaced,
  // even by a longer file) it is read again from its start and restarted()
  // tells so.
  std::vector<std::string> NewLines();
  bool restarted() const { return restarted_; }

 private:
  std::filesystem::path path_;
  uint64_t offset_ = 0;
  std::string last_line_;  // newline included, ending at offset_
  bool restarted_ = false;
};

}  // namespace vantrel::standin
