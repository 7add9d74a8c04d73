// The message log of the desktop program, `vantrel.log` in the program
// folder: every status text, message box and question it showed, with its
// time and the technical detail behind it, so that a reason that has left
// the status line can still be read.
//
// Each entry is one line "TIME<TAB>WHAT<TAB>TEXT" and, when there is one,
// "<TAB>DETAIL"; line ends inside a text become spaces. The file is opened,
// appended to and closed for each entry. It is kept small: once it grows
// beyond its limit, its older half is dropped through a replacement of the
// whole file, so that the file is never lost or seen half written. Only a
// plain file is written (a link to one writes the file it names); a named
// pipe or a device in its place is left alone. A log that cannot be written
// costs the program nothing else; the entries of the run stay in memory.
//
// A run of progress texts (a load shows one after every hundred rows) is
// logged as its last text only, when the next entry comes. The log is used
// from several threads.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

inline constexpr const char* kMessageLogFileName = "vantrel.log";
inline constexpr size_t kMessageLogLimit = 1024 * 1024;

class MessageLog {
 public:
  explicit MessageLog(std::filesystem::path file,
                      size_t limit = kMessageLogLimit);

  // Logs one entry now; `what` says where it was shown ("Status",
  // "Message", ...). A progress text waits for the next entry and is left
  // out when another progress text comes first.
  void Add(std::string_view what, std::string_view text,
           std::string_view detail = {}, bool progress = false);

  // The last `count` entries as written, oldest first: from the file, or
  // from memory when it cannot be read.
  std::vector<std::string> Last(size_t count) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  void Write(const std::string& line);
  void TrimIfLarge();

  const std::filesystem::path file_;
  const size_t limit_;
  mutable std::mutex mutex_;
  std::string held_progress_;       // a line not yet written
  std::deque<std::string> recent_;  // the lines of this run, for Last()
};

// One log line, without its line end: the local time, `what`, `text` and
// `detail` separated by tabs.
std::string LogLine(std::string_view what, std::string_view text,
                    std::string_view detail);

}  // namespace vantrel
