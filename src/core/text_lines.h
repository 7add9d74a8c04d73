// Cutting text into lines.
//
// The load of a weather file ends a line at CR or at CR LF, as the design's
// text files do; a lone LF stays inside the line. METAR files read elsewhere,
// and the files users write with any editor, end a line at LF, CR LF or CR.
// A final line without a terminator is a line; an empty text after the last
// terminator is not.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vantrel {

enum class LineEnds {
  kCrOrCrLf,    // the load of a weather file
  kAnyNewline,  // LF, CR LF or CR
};

// What a reader takes. A file the user may edit is read only when it is a
// regular file: a named pipe would hold the reader until some process writes
// to it, a device might never end, and a folder has no text.
enum class FileKinds {
  kRegularFile,
  // A file named on a command line, which may be a pipe from another command
  // that the reader is meant to wait for.
  kRegularFileOrPipe,
};

// Opens `path` for reading without ever waiting in the open itself (on a
// named pipe without a writer, say) and without making a terminal the
// process's own. What `kinds` does not take is closed again at once, before
// a byte is read. Returns the descriptor, which the caller closes, or the
// system's reason or what the file is instead ("it is a named pipe, not a
// file").
Result<int> OpenForReading(const std::filesystem::path& path, FileKinds kinds);

// Fails, with what is at `path` in the words OpenForReading uses, when
// something is there that no reader takes; succeeds for a regular file, a
// link to one, or nothing at all.
Result<void> CheckFileOrNothing(const std::filesystem::path& path);

// Walks the lines of a text without copying it. The text must outlive the
// reader and every view it hands out.
class LineReader {
 public:
  LineReader(std::string_view text, LineEnds ends) : rest_(text), ends_(ends) {}

  // The next line without its terminator, or nothing at the end of the text.
  std::optional<std::string_view> Next();

 private:
  std::string_view rest_;
  LineEnds ends_;
};

std::vector<std::string_view> SplitLines(std::string_view text, LineEnds ends);

// Walks the lines of a settings file the user may edit (cv98.par,
// vantrel.cfg, the override files, metlinks.txt, mike.acs) as any editor
// writes it: LF, CR LF or CR end a line, a UTF-8 byte-order mark before the
// first line is no part of it, and the blanks (spaces and tabs) at either end
// of a line are no part of its value. Lines are numbered from 1, as an editor
// numbers them, so that a message can name the line.
class SettingsLineReader {
 public:
  explicit SettingsLineReader(std::string_view text);

  // The next line without its terminator and its blanks, or nothing at the
  // end of the text.
  std::optional<std::string_view> Next();

  // The number of the line Next handed out last; 0 before the first.
  int number() const { return number_; }

 private:
  LineReader lines_;
  int number_ = 0;
};

// Walks the lines of a file as LineReader walks those of a text, reading the
// file a piece at a time into a buffer that stays small whatever the file's
// size (it grows only for a line longer than itself). For one pass over a
// large file this is cheaper than mapping or reading it whole: no page of the
// file is mapped, no fresh memory is faulted in, and the lines are decoded
// from the processor's cache. Works on files of no known size (under /proc)
// and, when asked to take them, on pipes.
class FileLineReader {
 public:
  static constexpr size_t kBufferSize = size_t{1} << 16;

  // Fails, with the reason (OpenForReading), when the file cannot be opened
  // or is not of a kind `kinds` takes.
  static Result<FileLineReader> Open(const std::filesystem::path& path,
                                     LineEnds ends,
                                     size_t buffer_size = kBufferSize,
                                     FileKinds kinds = FileKinds::kRegularFile);
  FileLineReader(FileLineReader&& other) noexcept;
  FileLineReader& operator=(FileLineReader&&) = delete;
  FileLineReader(const FileLineReader&) = delete;
  ~FileLineReader();

  // The next line without its terminator, valid until the next call; nothing
  // at the end of the file, or when a read failed (then `error` says why).
  std::optional<std::string_view> Next();

  // The system's reason when a read failed part way through, else empty.
  const std::string& error() const { return error_; }

 private:
  FileLineReader(int fd, LineEnds ends, size_t buffer_size);
  // Moves the unread rest to the front of the buffer and reads more behind
  // it; false when a read failed.
  bool Fill();

  int fd_;
  LineEnds ends_;
  std::string buffer_;
  size_t begin_ = 0;  // the unread bytes are [begin_, end_)
  size_t end_ = 0;
  size_t searched_ = 0;  // of the unread bytes, how many hold no terminator
  bool at_end_ = false;
  std::string error_;
};

// `text` without the characters of `blanks` at either end.
std::string_view Trim(std::string_view text, std::string_view blanks = " \t");

// The whole content of a regular file, or why it cannot be read or is no
// regular file (OpenForReading).
Result<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes all of `bytes` to the open file `fd`, going on after a short write
// or an interrupted one. False, with errno set, when a write fails.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace vantrel
