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
#include "core/result.h"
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

// Puts the failure of a step into `result`; true when the step failed.
template <typename T>
bool Failed(const Result<T>& step, PrepareResult& result) {
  if (step.ok()) return false;
  result.error = step.error();
  return true;
}

// The user's folder, made with every missing folder above it.
Result<void> MakeUserFolder(const fs::path& user) {
  if (!user.is_absolute()) {
    return Error("the folder for your files " + Quoted(user) +
                 " is not an absolute path");
  }
  if (const Result<void> made = MakeFolders(user); !made.ok()) {
    return Error("cannot prepare the folder for your files: " + made.error());
  }
  return {};
}

// The installed files to copy, relative to `installed`, in a fixed order.
Result<std::vector<fs::path>> FilesToCopy(const fs::path& installed) {
  const auto unreadable = [&installed](const std::error_code& error) {
    return Error("cannot read the installed files in " + Quoted(installed) +
                 ": " + error.message());
  };
  std::vector<fs::path> files;
  std::error_code error;
  fs::recursive_directory_iterator walk(installed, error);
  if (error) return unreadable(error);
  for (const fs::recursive_directory_iterator end; walk != end;
       walk.increment(error)) {
    if (error) break;
    const fs::path relative = walk->path().lexically_relative(installed);
    if (walk->is_regular_file(error) && !IsProgramOrMarker(relative)) {
      files.push_back(relative);
    }
  }
  if (error) return unreadable(error);
  std::sort(files.begin(), files.end());
  return files;
}

// The user's copy of an installed file that changed since it was copied
// (an upgrade): a copy the user left alone follows it; anything else is the
// user's and stays.
Result<void> FollowUpgrade(const fs::path& from, const fs::path& to,
                           const struct stat& target,
                           std::uint64_t copied_checksum,
                           std::vector<std::string>& notes) {
  const bool untouched =
      S_ISREG(target.st_mode) && Checksum(to) == copied_checksum;
  if (!untouched) {
    notes.push_back("Kept " + to.string() +
                    " as changed there; the installed " + from.string() +
                    " differs: take from it what you need");
    return {};
  }
  if (Result<void> copied = WriteCopy(to, &from, {}, {}, false); !copied.ok()) {
    return copied;
  }
  notes.push_back("Updated " + to.string() + " from the installed " +
                  from.string());
  return {};
}

// Brings the user's copy of one installed file up to date: copied when it
// is missing, following an upgrade when the user left it alone. Returns
// what the record is to keep of the installed file now; its checksum is
// read anew only when its size or time changed since the record.
Result<CopyRecord> UpdateCopy(const fs::path& installed, const fs::path& user,
                              const fs::path& relative, const Records& records,
                              std::vector<std::string>& notes) {
  const fs::path from = installed / relative;
  const fs::path to = user / relative;
  if (relative.has_parent_path()) {
    if (const Result<void> made = MakeFolders(to.parent_path()); !made.ok()) {
      return Error("cannot prepare the folder for your files: " + made.error());
    }
  }
  struct stat source {};
  if (stat(from.c_str(), &source) != 0) {
    return Error("cannot read " + Quoted(from) + ": " + SystemError(errno));
  }
  CopyRecord now{static_cast<std::uintmax_t>(source.st_size),
                 ModificationNs(source), 0};
  const auto known = records.find(relative.generic_string());
  const bool was_copied = known != records.end();
  const bool unchanged_since_copy = was_copied &&
                                    known->second.size == now.size &&
                                    known->second.mtime_ns == now.mtime_ns;
  struct stat target {};
  const bool missing = lstat(to.c_str(), &target) != 0 && errno == ENOENT;

  if (unchanged_since_copy) {
    now.checksum = known->second.checksum;
  } else {
    const std::optional<std::uint64_t> checksum = Checksum(from);
    if (!checksum) return Error("cannot read " + Quoted(from));
    now.checksum = *checksum;
  }

  if (missing) {
    ReplacementOptions options;
    options.new_file_mode = CopyMode(source);
    if (Result<void> copied = WriteCopy(to, &from, {}, options, true);
        !copied.ok()) {
      return Error(copied.error());
    }
  } else if (!unchanged_since_copy && was_copied &&
             known->second.checksum != now.checksum) {
    if (Result<void> followed =
            FollowUpgrade(from, to, target, known->second.checksum, notes);
        !followed.ok()) {
      return Error(followed.error());
    }
  }
  return now;
}

// Writes the record when it changed; a record that is not a plain file
// (a link) is the user's and stays.
Result<void> WriteRecords(const fs::path& record_file, const Records& updated,
                          const Records& before) {
  const std::string text = RecordsText(updated);
  struct stat record_stat {};
  const bool record_is_link = lstat(record_file.c_str(), &record_stat) == 0 &&
                              !S_ISREG(record_stat.st_mode);
  if (record_is_link || text == RecordsText(before)) return {};
  ReplacementOptions options;
  options.fixed_mode = 0600;
  return WriteCopy(record_file, nullptr, text, options, false);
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
  if (Failed(MakeUserFolder(user), result)) return result;
  const Result<std::vector<fs::path>> files = FilesToCopy(installed);
  if (Failed(files, result)) return result;

  const fs::path record_file = user / kInstalledCopiesFileName;
  const Records records = ReadRecords(record_file);
  Records updated;
  for (const fs::path& relative : files.value()) {
    const Result<CopyRecord> copied =
        UpdateCopy(installed, user, relative, records, result.notes);
    if (Failed(copied, result)) return result;
    updated[relative.generic_string()] = copied.value();
  }
  const Result<void> written = WriteRecords(record_file, updated, records);
  if (!written.ok()) result.error = written.error();
  return result;
}

}  // namespace vantrel
