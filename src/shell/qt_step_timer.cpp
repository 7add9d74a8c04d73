#include "shell/qt_step_timer.h"

#include <utility>

namespace vantrel {

QtStepTimer::QtStepTimer() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
}

void QtStepTimer::CallAt(Clock::time_point deadline,
                         std::function<void()> due) {
  due_ = std::move(due);
  StartFor(deadline);
}

void QtStepTimer::StartFor(Clock::time_point deadline) {
  using std::chrono::ceil;
  using std::chrono::milliseconds;
  deadline_ = deadline;
  const Clock::duration left = deadline - Now();
  timer_.start(left > Clock::duration::zero()
                   ? static_cast<int>(ceil<milliseconds>(left).count())
                   : 0);
}

// The timer counts whole milliseconds and may fire a little early; it is
// started again for what is left, so that no step comes before its time.
void QtStepTimer::Fire() {
  if (Now() < deadline_) {
    StartFor(deadline_);
    return;
  }
  if (std::function<void()> due = std::exchange(due_, nullptr)) due();
}

}  // namespace vantrel
