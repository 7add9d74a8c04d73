// The ticker's steps on the desktop: one precise single-shot timer of the
// window's event loop, so the window serves its events between steps and the
// processor rests until the next one is due.
#pragma once

#include <QTimer>
#include <functional>

#include "program/ticker.h"

namespace vantrel {

class QtStepTimer final : public StepTimer {
 public:
  QtStepTimer();

  Clock::time_point Now() override { return Clock::now(); }
  void CallAt(Clock::time_point deadline, std::function<void()> due) override;

 private:
  void StartFor(Clock::time_point deadline);
  void Fire();

  QTimer timer_;
  Clock::time_point deadline_;
  std::function<void()> due_;
};

}  // namespace vantrel
