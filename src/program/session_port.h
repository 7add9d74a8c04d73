// What the weather session (program/weather_session.h) tells the one who
// gives it commands: status texts, questions and message boxes as the core
// tells them everywhere (Frontend), and the results of its commands.
//
// The Frontend calls and the first three below come from the session's
// worker and fetch threads, as the work says them; the rest are made on the
// commands' thread, handed over through Deliver. The desktop program's
// window implements Deliver by posting to its own thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/frontend.h"

namespace vantrel {

// How a load or a download ended, for the window to show.
struct WeatherEnd {
  bool download =
      false;  // a download, not a load of a file or the last weather
  // Another program's load or download held the folder: nothing was done.
  bool busy = false;
  // The status line's tool tip: why the command failed, in the system's own
  // words (empty once one went through); nothing leaves the tip as it is.
  // It belongs to the text the command left on the line.
  std::optional<std::string> tip;
  // A download that went through: what the line said of it ("Downloaded 26
  // stations from LINK at 20:31"); empty when it failed.
  std::string done;
};

class SessionPort : public Frontend {
 public:
  // From the session's threads.

  // The texts held back so far go up now: the last text of a load, before
  // the tracking step's texts replace it.
  virtual void Flush() {}
  // Whether the ticker strip is shown, as it is now.
  virtual bool StripVisible() const = 0;
  // Calls `call` on the commands' thread, after everything shown before.
  virtual void Deliver(std::function<void()> call) = 0;

  // On the commands' thread.

  // The Closest label.
  virtual void ShowClosest(std::string_view caption) = 0;
  // Scrolls a briefing across the strip, when it is still shown.
  virtual void ScrollTicker(std::string_view text) = 0;
  // A load completed: the tracking timer runs from now on.
  virtual void StartTracking() = 0;
  // A weather command ended.
  virtual void WeatherEnded(const WeatherEnd& end) = 0;
  // A command's work ended and what it showed has been handed over.
  virtual void WorkEnded() {}
};

}  // namespace vantrel
