// Follows a file that another process appends lines to: each look hands out
// the lines completed since the last one. A line still being written (no
// newline yet) waits for the next look, so a half-written call is never read.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::standin {

// Which file a path names at one moment: a file removed and written anew is
// another file, even when it holds the same bytes.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Nothing when there is no file at `path`.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

class LogFollower {
 public:
  explicit LogFollower(std::filesystem::path path) : path_(std::move(path)) {}
  ~LogFollower();
  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  // The lines completed since the last call. When the file the lines came
  // from is no longer at the path (removed, or replaced by another file,
  // whatever it holds), or no longer holds the last line handed out where it
  // stood (emptied or rewritten in place), the file now at the path is read
  // from its start and restarted() tells so.
  std::vector<std::string> NewLines();
  bool restarted() const { return restarted_; }

 private:
  void Restart();

  std::filesystem::path path_;
  // The file the lines come from, kept open between looks: while it is open
  // its inode number cannot be given to a new file, so a replaced file always
  // shows as another one.
  int fd_ = -1;
  uint64_t offset_ = 0;
  std::string last_line_;  // newline included, ending at offset_
  bool restarted_ = false;
};

}  // namespace vantrel::standin
