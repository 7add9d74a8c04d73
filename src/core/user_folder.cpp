#include "core/user_folder.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "core/file_replacement.h"
#include "core/program_folder.h"
#include "core/text_lines.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// What the record keeps of an installed file when it was last copied.
struct CopyRecord {
  std::uintmax_t size = 0;
  std::int64_t mtime_ns = 0;
  std::uint64_t checksum = 0;
};

using Records = std::map<std::string, CopyRecord>;

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string SystemError(int error) { return std::strerror(error); }

std::int64_t ModificationNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
         st.st_mtim.tv_nsec;
}

// Makes sure `folder` is a folder, making it with mode 0700 when it is
// missing, or fails with why it is none.
Result<void> MakeOneFolder(const fs::path& folder) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return {};
      return Error(Quoted(folder) + " is not a folder");
    }
    const int error = errno;
    if (error == ELOOP) return Error(Quoted(folder) + " is a loop of links");
    if (error != ENOENT) {
      return Error("cannot reach " + Quoted(folder) + ": " +
                   SystemError(error));
    }
    struct stat link {};
    if (lstat(folder.c_str(), &link) == 0) {
      return Error(Quoted(folder) + " is a link to nothing");
    }
    if (mkdir(folder.c_str(), 0700) == 0) return {};
    // Made by another process meanwhile: look again.
    if (errno != EEXIST) {
      return Error("cannot make the folder " + Quoted(folder) + ": " +
                   SystemError(errno));
    }
  }
  return Error("cannot make the folder " + Quoted(folder));
}

// Makes `folder` and every missing folder above it.
Result<void> MakeFolders(const fs::path& folder) {
  fs::path partial;
  for (const fs::path& part : folder) {
    partial /= part;
    if (partial == folder.root_path()) continue;
    if (Result<void> made = MakeOneFolder(partial); !made.ok()) return made;
  }
  return {};
}

// FNV-1a over the file's bytes: enough to tell whether a copy still holds
// what was copied. Nothing when the file cannot be read.
std::optional<std::uint64_t> Checksum(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::uint64_t hash = 14695981039346656037ull;
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 1099511628211ull;
    }
  }
  if (in.bad()) return std::nullopt;
  return hash;
}

Records ReadRecords(const fs::path& file) {
  Records records;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    CopyRecord record;
    std::string checksum;
    if (!(fields >> record.size >> record.mtime_ns >> checksum)) continue;
    if (fields.get() != ' ') continue;
    std::string name;
    std::getline(fields, name);
    if (name.empty() || checksum.size() != 16) continue;
    char* end = nullptr;
    record.checksum = std::strtoull(checksum.c_str(), &end, 16);
    if (end != checksum.c_str() + checksum.size()) continue;
    records[name] = record;
  }
  return records;
}

std::string RecordsText(const Records& records) {
  std::string text;
  for (const auto& [name, record] : records) {
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx",
                  static_cast<unsigned long long>(record.checksum));
    text += std::to_string(record.size) + " " +
            std::to_string(record.mtime_ns) + " " + checksum + " " + name +
            "\n";
  }
  return text;
}

// Writes `bytes_from` (a file) or `text` over `target`, or in its place
// only when nothing is there (a file that appeared meanwhile is kept).
Result<void> WriteCopy(const fs::path& target, const fs::path* bytes_from,
                       const std::string& text, ReplacementOptions options,
                       bool only_if_absent) {
  const Result<std::string> bytes =
      bytes_from != nullptr ? ReadWholeFile(*bytes_from) : text;
  if (!bytes.ok()) {
    return Error("cannot read " + Quoted(*bytes_from) + ": " + bytes.error());
  }
  Result<FileReplacement> opened = FileReplacement::Open(target, options);
  if (!opened.ok()) return Error(opened.error());
  FileReplacement& file = opened.value();
  if (Result<void> written = file.Write(bytes.value()); !written.ok())
    return written;
  if (only_if_absent) {
    const Result<bool> placed = file.CommitIfAbsent();
    if (!placed.ok()) return Error(placed.error());
    return {};
  }
  return file.Commit();
}

// A copy is the user's to edit: owner read and write on top of the installed
// file's own mode.
mode_t CopyMode(const struct stat& installed) {
  return (installed.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID)) |
         S_IRUSR | S_IWUSR;
}

bool IsProgramOrMarker(const fs::path& relative) {
  if (relative.has_parent_path()) return false;
  const std::string name = relative.string();
  if (name == kInstalledMarkerFileName) return true;
  return std::any_of(std::begin(kInstalledPrograms),
                     std::end(kInstalledPrograms),
                     [&](const char* program) { return name == program; });
}

}  // namespace

std::optional<fs::path> UserProgramFolder(const char* xdg_data_home,
                                          const char* home) {
  if (xdg_data_home != nullptr && fs::path(xdg_data_home).is_absolute()) {
    return fs::path(xdg_data_home) / kUserFolderName;
  }
  if (home != nullptr && fs::path(home).is_absolute()) {
    return fs::path(home) / ".local" / "share" / kUserFolderName;
  }
  return std::nullopt;
}

PrepareResult PrepareUserFolder(const fs::path& installed,
                                const fs::path& user) {
  PrepareResult result;
  if (!user.is_absolute()) {
    result.error = "the folder for your files " + Quoted(user) +
                   " is not an absolute path";
    return result;
  }
  if (const Result<void> made = MakeFolders(user); !made.ok()) {
    result.error = "cannot prepare the folder for your files: " + made.error();
    return result;
  }

  // The installed files to copy, in a fixed order.
  std::vector<fs::path> files;
  std::error_code error;
  fs::recursive_directory_iterator walk(installed, error);
  if (error) {
    result.error = "cannot read the installed files in " + Quoted(installed) +
                   ": " + error.message();
    return result;
  }
  for (const fs::recursive_directory_iterator end; walk != end;
       walk.increment(error)) {
    if (error) break;
    const fs::path relative = walk->path().lexically_relative(installed);
    if (walk->is_regular_file(error) && !IsProgramOrMarker(relative)) {
      files.push_back(relative);
    }
  }
  if (error) {
    result.error = "cannot read the installed files in " + Quoted(installed) +
                   ": " + error.message();
    return result;
  }
  std::sort(files.begin(), files.end());

  const fs::path record_file = user / kInstalledCopiesFileName;
  const Records records = ReadRecords(record_file);
  Records updated;
  for (const fs::path& relative : files) {
    const fs::path from = installed / relative;
    const fs::path to = user / relative;
    const std::string name = relative.generic_string();
    if (relative.has_parent_path()) {
      if (const Result<void> made = MakeFolders(to.parent_path()); !made.ok()) {
        result.error =
            "cannot prepare the folder for your files: " + made.error();
        return result;
      }
    }
    struct stat source {};
    if (stat(from.c_str(), &source) != 0) {
      result.error = "cannot read " + Quoted(from) + ": " + SystemError(errno);
      return result;
    }
    CopyRecord now{static_cast<std::uintmax_t>(source.st_size),
                   ModificationNs(source), 0};
    const auto known = records.find(name);
    const bool unchanged_since_copy = known != records.end() &&
                                      known->second.size == now.size &&
                                      known->second.mtime_ns == now.mtime_ns;
    struct stat target {};
    const bool missing = lstat(to.c_str(), &target) != 0 && errno == ENOENT;

    if (unchanged_since_copy) {
      now.checksum = known->second.checksum;
    } else {
      const std::optional<std::uint64_t> checksum = Checksum(from);
      if (!checksum) {
        result.error = "cannot read " + Quoted(from);
        return result;
      }
      now.checksum = *checksum;
    }

    if (missing) {
      ReplacementOptions options;
      options.new_file_mode = CopyMode(source);
      if (Result<void> copied = WriteCopy(to, &from, {}, options, true);
          !copied.ok()) {
        result.error = copied.error();
        return result;
      }
    } else if (!unchanged_since_copy && known != records.end() &&
               known->second.checksum != now.checksum) {
      // The installed file changed (an upgrade). A copy the user left alone
      // follows it; anything else is the user's and stays.
      const bool untouched =
          S_ISREG(target.st_mode) && Checksum(to) == known->second.checksum;
      if (untouched) {
        if (Result<void> copied = WriteCopy(to, &from, {}, {}, false);
            !copied.ok()) {
          result.error = copied.error();
          return result;
        }
        result.notes.push_back("Updated " + to.string() +
                               " from the installed " + from.string());
      } else {
        result.notes.push_back(
            "Kept " + to.string() + " as changed there; the installed " +
            from.string() + " differs: take from it what you need");
      }
    }
    updated[name] = now;
  }

  const std::string text = RecordsText(updated);
  struct stat record_stat {};
  const bool record_is_link = lstat(record_file.c_str(), &record_stat) == 0 &&
                              !S_ISREG(record_stat.st_mode);
  if (!record_is_link && text != RecordsText(records)) {
    ReplacementOptions options;
    options.fixed_mode = 0600;
    if (Result<void> written =
            WriteCopy(record_file, nullptr, text, options, false);
        !written.ok()) {
      result.error = written.error();
      return result;
    }
  }
  return result;
}

}  // namespace vantrel
