/*
 * Drives a Worker from the test thread with small jobs and checks the order they run in, how
 * cancelling, closing and exceptions act on them, and that waiting has a limit. The jobs report
 * back through locals they capture by reference, which the test reads after WaitUntilIdle returns
 * or the Worker is gone. Where a test must act during a job, that job opens a Gate and then loops
 * in RunUntilCancelled.
 */
#include "program/worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// Waits, bounded, until the job it is given is running.
class Gate {
 public:
  // Good for one call: a second set_value on the same promise throws.
  void Open() { opened_.set_value(); }
  bool WaitOpen() {
    return opened_future_.wait_for(10s) == std::future_status::ready;
  }

 private:
  std::promise<void> opened_;
  // Members are initialised in the order they are declared, so the promise must stay above the
  // future taken from it.
  std::future<void> opened_future_ = opened_.get_future();
};

// A job that runs until its token is set (or 10 s pass).
void RunUntilCancelled(const CancelToken& cancel) {
  // The limit keeps a cancel that never arrives from hanging the test.
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!cancel.Cancelled() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(1ms);
  }
}

TEST(WorkerTest, RunsJobsOneAtATimeInOrderOffTheCallersThread) {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::atomic<int> running{0};
  std::atomic<int> most_at_once{0};
  {
    Worker worker;
    for (int i = 0; i < 20; ++i) {
      worker.Post([&, i](const CancelToken&) {
        // ++running counts this job too, so a lone job gives 1 and an overlap would give 2.
        most_at_once = std::max(most_at_once.load(), ++running);
        std::this_thread::sleep_for(200us);
        const std::lock_guard<std::mutex> lock(mutex);
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
        --running;
      });
    }
    ASSERT_TRUE(worker.WaitUntilIdle(10s));
  }
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_EQ(most_at_once, 1);
  EXPECT_NE(threads.front(), std::this_thread::get_id());
  EXPECT_EQ(threads.front(), threads.back());
}

TEST(WorkerTest, CancelReachesTheRunningAndTheQueuedJobsButNotLaterOnes) {
  Worker worker;
  Gate started;
  std::atomic<bool> first_cancelled{false};
  std::atomic<bool> queued_cancelled{false};
  // Starts as true, so the final false can only come from the later job having run with a clear
  // token.
  std::atomic<bool> later_cancelled{true};
  worker.Post([&](const CancelToken& cancel) {
    started.Open();
    RunUntilCancelled(cancel);
    first_cancelled = cancel.Cancelled();
  });
  worker.Post([&](const CancelToken& cancel) {
    queued_cancelled = cancel.Cancelled();
  });
  // With the first job known to be running, the second must still be queued when Cancel is called.
  ASSERT_TRUE(started.WaitOpen());
  worker.Cancel();
  worker.Post(
      [&](const CancelToken& cancel) { later_cancelled = cancel.Cancelled(); });
  ASSERT_TRUE(worker.WaitUntilIdle(10s));
  EXPECT_TRUE(first_cancelled);
  EXPECT_TRUE(queued_cancelled) << "a queued job still runs, cancelled";
  EXPECT_FALSE(later_cancelled);
}

TEST(WorkerTest, TheWaitForIdleIsBounded) {
  Worker worker;
  Gate started;
  worker.Post([&](const CancelToken& cancel) {
    started.Open();
    RunUntilCancelled(cancel);
  });
  ASSERT_TRUE(started.WaitOpen());
  EXPECT_FALSE(worker.WaitUntilIdle(50ms));
  worker.Cancel();
  EXPECT_TRUE(worker.WaitUntilIdle(10s));
}

TEST(WorkerTest, AfterCloseNothingNewRunsAndTheEndWaitsForTheRunningJob) {
  std::atomic<bool> ended{false};
  std::atomic<bool> late_ran{false};
  Gate started;
  {
    Worker worker;
    worker.Post([&](const CancelToken& cancel) {
      started.Open();
      RunUntilCancelled(cancel);
      ended = true;
    });
    ASSERT_TRUE(started.WaitOpen());
    worker.Close();
    worker.Post([&](const CancelToken&) { late_ran = true; });
  }  // cancels the running job and waits for it
  EXPECT_TRUE(ended);
  EXPECT_FALSE(late_ran);
}

TEST(WorkerTest, AJobThatThrowsDoesNotStopTheOthers) {
  Worker worker;
  std::atomic<bool> next_ran{false};
  // An exception leaving a thread's function ends the process, so next_ran can be set only if the
  // worker catches this one.
  worker.Post([](const CancelToken&) { throw std::runtime_error("broken"); });
  worker.Post([&](const CancelToken&) { next_ran = true; });
  ASSERT_TRUE(worker.WaitUntilIdle(10s));
  EXPECT_TRUE(next_ran);
}

}  // namespace
}  // namespace vantrel
