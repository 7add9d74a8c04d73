// The one seam through which the core talks to the person at the screen.
//
// Loads, the closest-station search, the weather application and the download
// report progress on a status line, ask yes/no questions and show message
// boxes. The desktop program implements this over widgets (the work runs off
// the window's thread, which keeps serving its events by itself), vantrelctl
// over the console, and tests over a recorder with scripted answers. Nothing
// below the shell knows which one it is talking to.
#pragma once

#include <string_view>

namespace vantrel {

enum class MessageIcon { kInformation, kWarning, kCritical, kQuestion };

class Frontend {
 public:
  virtual ~Frontend() = default;

  // A text for the one status line. The desktop program keeps a failure's
  // reason there a while against routine texts (program/status_line.h).
  virtual void ShowStatus(std::string_view text) = 0;

  // Asks a question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(std::string_view title, std::string_view text) = 0;

  // A message box with a single OK button.
  virtual void Tell(std::string_view title, std::string_view text,
                    MessageIcon icon) = 0;

  // A long operation's progress point: a load calls it between rows, where
  // it can stop (the load's own cancel check wraps it) and where a test or a
  // benchmark may count or time it. Nothing by default.
  virtual void ProgressPoint() {}
};

}  // namespace vantrel
