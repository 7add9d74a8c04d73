#include "program/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel {

namespace {

// Linux keeps a nice value per thread, addressed by the thread's id.
id_t CurrentThread() { return static_cast<id_t>(syscall(SYS_gettid)); }

}  // namespace

NiceThreadPriority::NiceThreadPriority() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, CurrentThread());
  if (errno == 0) normal_nice_ = nice;
}

void NiceThreadPriority::RaisePriority() { SetNice(normal_nice_ - 1); }

void NiceThreadPriority::NormalPriority() { SetNice(normal_nice_); }

void NiceThreadPriority::SetNice(int value) {
  // Refused without the right to raise a priority: stays as it was.
  setpriority(PRIO_PROCESS, CurrentThread(), value);
}

}  // namespace vantrel
