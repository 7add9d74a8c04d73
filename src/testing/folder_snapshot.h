// What a folder holds, to the byte: every entry's name, kind, size,
// modification time and (for a file) a checksum of its content. Two
// snapshots are equal when nothing in the folder was written, replaced,
// added or removed. The folder's lock file is left out: any load makes it,
// empty, and it is never written.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "core/folder_lock.h"

namespace vantrel::testing {

struct EntrySnapshot {
  mode_t kind = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t checksum = 0;  // FNV-1a of a regular file's bytes
  bool operator==(const EntrySnapshot&) const = default;
};

using FolderSnapshot = std::map<std::string, EntrySnapshot>;

inline uint64_t ChecksumOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint64_t hash = 14695981039346656037ull;
  char c = 0;
  while (in.get(c)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Never opens what is no regular file: a named pipe would wait.
inline FolderSnapshot SnapshotOf(const std::filesystem::path& folder) {
  FolderSnapshot snapshot;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() == kFolderLockFileName) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    EntrySnapshot& e = snapshot[entry.path().filename().string()];
    e.kind = info.st_mode & S_IFMT;
    e.size = info.st_size;
    e.mtime_ns =
        int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    if (S_ISREG(info.st_mode)) e.checksum = ChecksumOf(entry.path());
  }
  return snapshot;
}

inline void PrintTo(const EntrySnapshot& e, std::ostream* out) {
  *out << "{kind " << std::oct << e.kind << std::dec << ", " << e.size
       << " bytes, mtime " << e.mtime_ns << ", checksum " << e.checksum << "}";
}

}  // namespace vantrel::testing
