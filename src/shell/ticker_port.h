// What the tracking cycle and the main window need of the ticker strip:
// whether it is shown, whether a scroll is running, and a scroll of a text.
// The strip widget implements it; tests use a fake.
#pragma once

#include <string_view>

namespace vantrel {

class TickerPort {
 public:
  virtual ~TickerPort() = default;

  // Shown in the main window or embedded in the simulator's window.
  virtual bool StripVisible() const = 0;

  // A scroll is running; the tracking timer drops its tick meanwhile.
  virtual bool TickerBusy() const = 0;

  // Scrolls the text across the strip; returns when the scroll has ended.
  virtual void ScrollTicker(std::string_view text) = 0;
};

}  // namespace vantrel
