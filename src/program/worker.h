// A thread that runs jobs one at a time, in the order asked. The weather
// session (program/weather_session.h) has two: its worker, for every load,
// tracking step, briefing and code-table build, and one for the transfers of
// downloads, so that the window thread only draws and takes input.
//
// The state the worker's jobs share (the station list, CurrentStation, the
// code table, the Tessmet library) is touched by those jobs only; because
// they run one after the other on one thread, it needs no lock. What a job
// needs it is handed by value when it is posted; what it gives back goes to
// the commands' thread through the session's port.
//
// Each job gets a CancelToken. Cancel() sets the token of every job posted so
// far, running or still queued, so that the running one ends at its next
// progress point and the queued ones end at once; jobs posted afterwards get
// a fresh token and run normally. A job cancelled before it began still
// runs, to do its bookkeeping, and sees its token set.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/cancel_token.h"

namespace vantrel {

class Worker {
 public:
  using Job = std::function<void(const CancelToken& cancel)>;

  Worker();
  // Cancels what is left and waits for the running job to end.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Queues `job` behind the jobs already posted; any thread may. After
  // Close() the job is dropped without running, and false returned.
  bool Post(Job job);

  // Sets the token of every job posted so far.
  void Cancel();

  // No job is taken any more; the ones queued still run (cancelled or not).
  void Close();

  // Waits until no job is queued or running, at most `limit`; true when
  // that is so.
  bool WaitUntilIdle(std::chrono::milliseconds limit);

 private:
  struct Queued {
    Job job;
    std::shared_ptr<CancelToken> token;
  };

  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;  // a job was posted, or the end came
  std::condition_variable idle_;  // the queue ran empty
  std::deque<Queued> queue_;
  std::shared_ptr<CancelToken> token_ = std::make_shared<CancelToken>();
  bool running_ = false;  // a job is out of the queue and not yet ended
  bool closed_ = false;
  bool ending_ = false;
  std::thread thread_;  // last: starts once the members above are ready
};

}  // namespace vantrel
