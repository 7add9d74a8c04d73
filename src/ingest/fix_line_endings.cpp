#include "ingest/fix_line_endings.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/text_lines.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

// A file with this many lines ending at CR (or CR LF) already reads right and
// is never rewritten, whatever else it holds.
constexpr size_t kLinesThatNeedNoRepair = 10;

bool NeedsNoRepair(std::string_view text) {
  LineReader lines(text, LineEnds::kCrOrCrLf);
  for (size_t count = 0; count < kLinesThatNeedNoRepair; ++count) {
    if (!lines.Next()) return false;
  }
  return true;
}

// Ends every line in CR LF. A short file may end its lines at LF, CR LF or CR
// (ending them at LF only would run a CR-ended file into one line). Commas and
// the blank right after each one are dropped here only: a file that needs no
// repair keeps its commas.
std::string WithCrLfLines(std::string_view text) {
  std::string fixed;
  fixed.reserve(text.size() + text.size() / 16);
  LineReader lines(text, LineEnds::kAnyNewline);
  while (const std::optional<std::string_view> line = lines.Next()) {
    char previous = '\0';
    for (const char c : *line) {
      if (c != ',' && !(c == ' ' && previous == ',')) fixed.push_back(c);
      previous = c;
    }
    fixed += "\r\n";
  }
  return fixed;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Reason(int error) { return std::system_category().message(error); }

[[noreturn]] void CannotRead(const fs::path& file, const std::string& why) {
  throw std::runtime_error("cannot read " + file.string() + ": " + why);
}

// Anything but a regular file is refused before it is opened for reading:
// a pipe would wait for a writer, a device might never end, and neither may
// be replaced by a file.
void RefuseUnlessRegular(const fs::path& file, mode_t mode) {
  if (S_ISREG(mode)) return;
  const char* kind = S_ISDIR(mode)                    ? "a folder"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISFIFO(mode)                 ? "a pipe"
                                                      : "not a regular file";
  CannotRead(file, std::string("it is ") + kind + ", not a weather file");
}

std::string ReadAll(int fd, const fs::path& file, off_t size_hint) {
  std::string text;
  text.resize(static_cast<size_t>(size_hint) + 1);
  size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2 + 4096);
    const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      CannotRead(file, Reason(errno));
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  text.resize(used);
  return text;
}

struct TextAsRead {
  std::string text;
  struct stat identity;  // of the file read, as it was read
};

TextAsRead ReadRegularFile(const fs::path& file) {
  struct stat before {};
  if (::stat(file.c_str(), &before) != 0) CannotRead(file, Reason(errno));
  RefuseUnlessRegular(file, before.st_mode);
  // Not blocking, in case a pipe took the file's place since the look above.
  const FileDescriptor fd(
      ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) CannotRead(file, Reason(errno));
  TextAsRead read{};
  if (::fstat(fd.get(), &read.identity) != 0) CannotRead(file, Reason(errno));
  RefuseUnlessRegular(file, read.identity.st_mode);
  read.text = ReadAll(fd.get(), file, read.identity.st_size);
  return read;
}

bool SameFileUnchanged(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Owner and group first: a change of owner may clear the set-id bits.
bool TakeOwnerAndMode(int fd, const struct stat& original) {
  return ::fchown(fd, original.st_uid, original.st_gid) == 0 &&
         ::fchmod(fd, original.st_mode & 07777) == 0;
}

// Writes `text` to a scratch file of its own in the folder of `target` and
// renames it over `target`, which must still be the file that was read.
// Returns false, with `target` untouched and no scratch file left, when any
// step fails.
bool ReplaceWhole(const fs::path& target, const struct stat& original,
                  std::string_view text) {
  std::string scratch =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"))
          .string();
  const FileDescriptor fd(::mkostemp(scratch.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat now {};
  const bool replaced = TakeOwnerAndMode(fd.get(), original) &&
                        WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0 &&
                        ::lstat(target.c_str(), &now) == 0 &&
                        SameFileUnchanged(now, original) &&
                        ::rename(scratch.c_str(), target.c_str()) == 0;
  if (!replaced) ::unlink(scratch.c_str());
  return replaced;
}

}  // namespace

std::string FixLineEndings(const fs::path& file) {
  TextAsRead read = ReadRegularFile(file);
  if (NeedsNoRepair(read.text)) return std::move(read.text);
  std::string fixed = WithCrLfLines(read.text);
  if (fixed == read.text) return fixed;
  // A second name of the file would keep the old text under a rename, so
  // such a file is loaded from the converted text and left as it is.
  if (read.identity.st_nlink == 1) {
    std::error_code error;
    const fs::path target = fs::canonical(file, error);
    if (!error) ReplaceWhole(target, read.identity, fixed);
  }
  return fixed;
}

}  // namespace vantrel
