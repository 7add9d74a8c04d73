// The ticker's waits on the desktop: a local event loop that a precise timer
// ends, so window events (key presses, timer ticks) are served during a
// scroll while the processor rests between steps.
#pragma once

#include "shell/ticker.h"

namespace vantrel {

class EventLoopPacer final : public Pacer {
 public:
  Clock::time_point Now() override { return Clock::now(); }
  void WaitUntil(Clock::time_point deadline) override;
};

}  // namespace vantrel
