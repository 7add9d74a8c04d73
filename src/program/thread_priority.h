// The thread priority of a scroll: above normal while the ticker runs with
// "Optimize" on, normal afterwards. On Linux this is the nice value of the
// calling thread; normal is the value the program started with, above normal
// one step more favourable. A system that refuses the raise leaves the thread
// at normal, and nobody is told: the scroll only runs a little less evenly.
#pragma once

#include "program/ticker.h"

namespace vantrel {

class NiceThreadPriority final : public ThreadPriority {
 public:
  // Remembers the calling thread's nice value as normal.
  NiceThreadPriority();

  void RaisePriority() override;
  void NormalPriority() override;

 private:
  void SetNice(int value);

  int normal_nice_ = 0;
};

}  // namespace vantrel
