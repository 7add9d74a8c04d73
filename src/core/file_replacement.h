// Writing a file of our own so that a reader never sees it half written.
//
// The new content goes into a scratch file beside the target, named after it
// and made unique by the system (`tolm.txt.aB3dE9`), so that two writers,
// in one process or in two, never share one. Only a finished file, with its
// final mode and on the disk, takes the target's name: by a rename over the
// file there, or by a link that never replaces one that appeared meanwhile.
// A failure at any step leaves the target as it was, and the scratch file
// is removed when the replacement ends uncommitted.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace vantrel {

// What a symbolic link in the target's place means.
enum class LinkAtTarget {
  // The link is the user's: nothing replaces it (nor a folder or a device).
  kRefuse,
  // The link says where the file is: the file it names is replaced and the
  // link stays.
  kReplaceFileItNames,
};

struct ReplacementOptions {
  LinkAtTarget links = LinkAtTarget::kRefuse;
  // The mode of a file that replaces none; nothing for the mode the
  // process's umask gives a new file.
  std::optional<mode_t> new_file_mode;
  // The mode of the file whatever the replaced one had, for a file only this
  // system reads; nothing to keep the replaced file's mode.
  std::optional<mode_t> fixed_mode;
  // The scratch file's name before the six characters that make it unique;
  // empty for the target's name and a dot.
  std::string scratch_prefix{};
};

class FileReplacement {
 public:
  // A new empty scratch file beside `target`, readable and writable by its
  // owner only until it is committed.
  static Result<FileReplacement> Open(const std::filesystem::path& target,
                                      ReplacementOptions options = {});

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  // Removes the scratch file unless it was committed.
  ~FileReplacement();

  // The file replaced: the target, or the file its link names.
  const std::filesystem::path& target() const { return target_; }
  // The scratch file; empty once committed.
  const std::filesystem::path& scratch() const { return scratch_; }
  // The scratch file open for writing, or -1 once closed.
  int fd() const { return fd_; }

  Result<void> Write(std::string_view bytes);
  // Puts what was written on the disk now, so that of several files each is
  // known whole before any is committed.
  Result<void> Sync();
  // Ends the writing. The scratch file may then be read, or written anew, by
  // its path (a database), and is committed as it is then.
  Result<void> Close();

  // Puts the scratch file over the target, with the target's mode or the
  // options' one; refuses to replace anything but a plain file.
  Result<void> Commit();
  // Puts the scratch file in the target's place only when nothing is there.
  // False, and the scratch file removed, when a file is there: it stays.
  Result<bool> CommitIfAbsent();

 private:
  FileReplacement(int fd, std::filesystem::path scratch,
                  std::filesystem::path target, ReplacementOptions options);
  // The mode the committed file gets.
  Result<mode_t> TargetMode() const;
  // Sets the scratch file's mode and puts it on the disk.
  Result<void> Finish(mode_t mode);

  int fd_;
  std::filesystem::path scratch_;
  std::filesystem::path target_;
  ReplacementOptions options_;
};

// Writes `content` over `path` through a replacement; a link stays a link and
// the file it names is replaced. A new file gets mode 0644.
Result<void> WriteFileReplacing(const std::filesystem::path& path,
                                std::string_view content);

// Whether `name` is the name of a scratch file made for a target named
// `target_name` (a file left by a writer that could not remove its own).
bool IsScratchFileName(std::string_view target_name, std::string_view name);

// Whether `name` is `prefix` and the six letters or digits that make a
// scratch file's name unique.
bool IsUniqueName(std::string_view prefix, std::string_view name);

}  // namespace vantrel
