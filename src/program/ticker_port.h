// What the tracking cycle needs of the ticker strip: whether it is shown, and
// a scroll of a text. The cycle runs on the weather session's worker; the
// session's implementation reads the visibility through its port and hands
// the scroll to the commands' thread. Tests use a fake.
#pragma once

#include <string_view>

namespace vantrel {

class TickerPort {
 public:
  virtual ~TickerPort() = default;

  // Shown in the main window or embedded in the simulator's window.
  virtual bool StripVisible() const = 0;

  // Starts scrolling the text across the strip and returns at once; the
  // caller does not wait for the scroll to end.
  virtual void ScrollTicker(std::string_view text) = 0;
};

}  // namespace vantrel
