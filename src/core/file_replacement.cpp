/*
 * Builds new content under a temporary name in the target's own folder and swaps it in only when
 * complete. Open settles which file is replaced and creates the scratch file; Write, Sync and
 * Close act on its descriptor; Commit or CommitIfAbsent then goes through Finish before giving it
 * the target's name. Two fields carry the state: fd_ is -1 once the descriptor is closed, and
 * scratch_ is empty once there is no scratch name left to remove. The destructor cleans up from
 * these two alone, so an early return at any step needs no cleanup of its own.
 */
#include "core/file_replacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "core/text_lines.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// What mkostemp puts for the XXXXXX that ends the pattern.
constexpr std::string_view kUniqueSuffix = "XXXXXX";

Error SystemError(const std::string& what, int error) {
  return Error(what + ": " + std::strerror(error));
}

// The process's umask, read without setting it: umask() can only be read by
// changing it, which would give files made meanwhile by another thread the
// wrong mode.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value follows the six characters of "Umask:" and is octal: strtoul skips the blank
    // before it, so "0022" gives 022.
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  // Reached when /proc cannot be read or has no such line; new files then get 0666 & ~022 = 0644.
  return 022;
}

// Puts the folder's new entry on the disk too. Some file systems cannot sync
// a folder; the file itself is already there, so that is no failure.
void SyncFolderOf(const fs::path& file) {
  // A bare file name has an empty parent path, which open() would refuse, so the current folder is
  // named instead.
  const fs::path folder =
      file.has_parent_path() ? file.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file `path` names after every link on the way, even one that is not
// there yet (a dangling link names the file it will be).
Result<fs::path> FileALinkNames(fs::path path) {
  constexpr int kMostLinks = 40;  // the kernel's own limit
  std::error_code error;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    // An error, such as nothing being there, also reads as "no link", which is how the end of a
    // dangling link is returned as the result.
    if (!fs::is_symlink(path, error)) return path;
    const fs::path link = fs::read_symlink(path, error);
    if (error) {
      return Error("cannot follow " + path.string() + ": " + error.message());
    }
    // A relative link counts from the folder that holds it: /a/b pointing to c leads to /a/c.
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return Error("cannot follow " + path.string() + ": a loop of links");
}

}  // namespace

Result<FileReplacement> FileReplacement::Open(const fs::path& target,
                                              ReplacementOptions options) {
  fs::path replaced = target;
  if (options.links == LinkAtTarget::kReplaceFileItNames) {
    Result<fs::path> named = FileALinkNames(target);
    if (!named.ok()) return Error(named.error());
    replaced = std::move(named).value();
  }
  const std::string prefix = options.scratch_prefix.empty()
                                 ? replaced.filename().string() + "."
                                 : options.scratch_prefix;
  // The scratch file must share the target's folder, since rename and link cannot cross file
  // systems. mkostemp overwrites the six X in place, so afterwards the pattern holds the real
  // name.
  std::string pattern =
      (replaced.parent_path() / prefix).string() + std::string(kUniqueSuffix);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    return SystemError("cannot write beside " + replaced.string(), errno);
  return FileReplacement(fd, pattern, replaced, options);
}

FileReplacement::FileReplacement(int fd, fs::path scratch, fs::path target,
                                 ReplacementOptions options)
    : fd_(fd),
      scratch_(std::move(scratch)),
      target_(std::move(target)),
      options_(options) {}

// Both owning fields are emptied with exchange, because a path that was merely moved from may keep
// its text, and the old object's destructor would then unlink the file the new one owns.
FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      scratch_(std::exchange(other.scratch_, {})),
      target_(std::move(other.target_)),
      options_(other.options_) {}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  // After a CommitIfAbsent that used link, this drops only the second name; the file lives on
  // under the target's.
  if (!scratch_.empty()) ::unlink(scratch_.c_str());
}

Result<void> FileReplacement::Write(std::string_view bytes) {
  if (fd_ < 0) return SystemError("cannot write " + scratch_.string(), EBADF);
  if (!WriteAll(fd_, bytes)) {
    return SystemError("cannot write " + scratch_.string(), errno);
  }
  return {};
}

// After Close this succeeds without doing anything; Finish syncs the file again in any case.
Result<void> FileReplacement::Sync() {
  if (fd_ >= 0 && ::fsync(fd_) != 0) {
    return SystemError("cannot write " + scratch_.string(), errno);
  }
  return {};
}

// The descriptor is given up before the result is known: Linux frees the number even when close
// fails, and closing it again could hit a file another thread has just opened.
Result<void> FileReplacement::Close() {
  // A file system that writes late (NFS) reports a failed write at the close.
  if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) {
    return SystemError("cannot write " + scratch_.string(), errno);
  }
  return {};
}

Result<mode_t> FileReplacement::TargetMode() const {
  struct stat existing {};
  // With kRefuse, lstat sees a link as itself, so it fails the plain-file test below instead of
  // passing as the file it points to.
  const int found = options_.links == LinkAtTarget::kRefuse
                        ? ::lstat(target_.c_str(), &existing)
                        : ::stat(target_.c_str(), &existing);
  if (found != 0) {
    if (errno != ENOENT) {
      return SystemError("cannot look at " + target_.string(), errno);
    }
    if (options_.fixed_mode) return *options_.fixed_mode;
    if (options_.new_file_mode) return *options_.new_file_mode;
    return static_cast<mode_t>(0666 & ~CurrentUmask());
  }
  if (!S_ISREG(existing.st_mode)) {
    return Error(target_.string() + " is not a plain file");
  }
  if (options_.fixed_mode) return *options_.fixed_mode;
  // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644 becomes
  // 0644.
  return static_cast<mode_t>(existing.st_mode & 07777);
}

// Leaves fd_ at -1 whatever the outcome. The scratch name stays set, so the caller can still move
// it or the destructor remove it.
Result<void> FileReplacement::Finish(mode_t mode) {
  if (scratch_.empty()) return Error("nothing left to put in place");
  // A closed scratch file is taken as it now is at its path, never through a
  // link that took its place.
  const int fd = fd_ >= 0 ? std::exchange(fd_, -1)
                          : ::open(scratch_.c_str(), O_RDONLY | O_NOFOLLOW |
                                                         O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return SystemError("cannot reopen " + scratch_.string(), errno);
  struct stat status {};
  // The mode is set before the fsync so that it reaches the disk with the content; fchmod, unlike
  // creating a file, is not cut by the umask.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    // Saved before close can change it. When the file is merely not a regular one, no call has
    // failed and errno may be 0, so EINVAL stands in.
    const int error = errno != 0 ? errno : EINVAL;
    ::close(fd);
    return SystemError("cannot write " + scratch_.string(), error);
  }
  if (::close(fd) != 0) {
    return SystemError("cannot write " + scratch_.string(), errno);
  }
  return {};
}

// The target is examined first, so a refusal leaves the scratch file untouched. rename swaps the
// name in one step: a reader opens either the old file or the new one.
Result<void> FileReplacement::Commit() {
  const Result<mode_t> mode = TargetMode();
  if (!mode.ok()) return Error(mode.error());
  if (Result<void> done = Finish(mode.value()); !done.ok()) return done;
  if (::rename(scratch_.c_str(), target_.c_str()) != 0) {
    return SystemError("cannot put " + target_.string() + " in place", errno);
  }
  // The scratch name went away with the rename; cleared so the destructor does not unlink whatever
  // may later bear it.
  scratch_.clear();
  SyncFolderOf(target_);
  return {};
}

Result<bool> FileReplacement::CommitIfAbsent() {
  mode_t mode = options_.fixed_mode.value_or(
      options_.new_file_mode.value_or(0666 & ~CurrentUmask()));
  if (Result<void> done = Finish(mode); !done.ok()) return Error(done.error());
  // link checks for an existing name and creates the new one in a single step, so no other writer
  // can slip in between.
  if (::link(scratch_.c_str(), target_.c_str()) != 0) {
    if (errno == EEXIST) return false;
    // A file system without hard links: rename, still without replacing.
    if (::renameat2(AT_FDCWD, scratch_.c_str(), AT_FDCWD, target_.c_str(),
                    RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) return false;
      return SystemError("cannot put " + target_.string() + " in place", errno);
    }
    // Needed only here: rename used up the scratch name, while after link it still exists and is
    // left to the destructor.
    scratch_.clear();
  }
  SyncFolderOf(target_);
  return true;
}

Result<void> WriteFileReplacing(const fs::path& path,
                                std::string_view content) {
  ReplacementOptions options;
  options.links = LinkAtTarget::kReplaceFileItNames;
  // Applies only where no file exists yet; a replaced file keeps its own mode.
  options.new_file_mode = 0644;
  Result<FileReplacement> file = FileReplacement::Open(path, options);
  if (!file.ok()) return Error(file.error());
  if (Result<void> written = file.value().Write(content); !written.ok()) {
    return written;
  }
  return file.value().Commit();
}

// Knows only names made with the default prefix; for files made with a scratch_prefix, call
// IsUniqueName with that prefix.
bool IsScratchFileName(std::string_view target_name, std::string_view name) {
  return IsUniqueName(std::string(target_name) + ".", name);
}

bool IsUniqueName(std::string_view prefix, std::string_view name) {
  // For the prefix "tolm.txt." a name must have 9 + 6 = 15 characters. The size test also keeps
  // the substr below in range.
  if (name.size() != prefix.size() + kUniqueSuffix.size() ||
      name.substr(0, prefix.size()) != prefix) {
    return false;
  }
  for (const char c : name.substr(prefix.size())) {
    // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace vantrel
