#include "program/outside_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vantrel {

namespace {

constexpr int kShortestTrackingInterval = 100;

}  // namespace

int TrackingInterval(int design_ms) {
  const char* asked = std::getenv("VANTREL_TRACKING_MS");
  if (asked == nullptr || *asked == '\0') return design_ms;
  char* end = nullptr;
  const long ms = std::strtol(asked, &end, 10);
  if (*end != '\0' || ms < kShortestTrackingInterval || ms > design_ms) {
    return design_ms;
  }
  return static_cast<int>(ms);
}

void NoteShown(std::string_view what, std::string_view text) {
  static const char* const file = std::getenv("VANTREL_SHOWN_FILE");
  if (file == nullptr || *file == '\0') return;
  std::string line(what);
  line += '\t';
  for (const char c : text) line += c == '\n' || c == '\r' ? ' ' : c;
  line += '\n';
  // One write per note on a descriptor opened for appending: a reader
  // polling the file sees whole lines, in the order they were shown.
  const int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = write(fd, line.data(), line.size());
  static_cast<void>(written);
  close(fd);
}

}  // namespace vantrel
