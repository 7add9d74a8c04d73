#include "shell/event_loop_pacer.h"

#include <QEventLoop>
#include <QTimer>

namespace vantrel {

void EventLoopPacer::WaitUntil(Clock::time_point deadline) {
  using std::chrono::ceil;
  using std::chrono::milliseconds;
  // The timer counts whole milliseconds and may fire a little early; wait
  // again for what is left so that no step comes before its time.
  for (Clock::time_point now = Now(); now < deadline; now = Now()) {
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(static_cast<int>(ceil<milliseconds>(deadline - now).count()));
    loop.exec();
  }
}

}  // namespace vantrel
