// The one seam through which the core talks to the person at the screen.
//
// Loads, the closest-station search, the weather application and the download
// report progress on a status line, ask yes/no questions, show message boxes
// and let pending window events run while they work. The desktop shell
// implements this over widgets, vantrelctl over the console, and tests over a
// recorder with scripted answers. Nothing below the shell knows which one it
// is talking to.
#pragma once

#include <string_view>

namespace vantrel {

enum class MessageIcon { kInformation, kWarning, kCritical, kQuestion };

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Replaces the text of the one status line.
  virtual void ShowStatus(std::string_view text) = 0;

  // Asks a question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(std::string_view title, std::string_view text) = 0;

  // A message box with a single OK button.
  virtual void Tell(std::string_view title, std::string_view text,
                    MessageIcon icon) = 0;

  // Lets pending window events (repaints, timers, clicks) run. Long operations
  // call this at their progress points; an implementation may throttle it.
  virtual void ServePendingEvents() = 0;
};

}  // namespace vantrel
