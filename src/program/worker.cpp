#include "program/worker.h"

#include <exception>
#include <iostream>
#include <utility>

namespace vantrel {

Worker::Worker() : thread_([this] { Run(); }) {}

Worker::~Worker() {
  Cancel();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool Worker::Post(Job job) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    queue_.push_back({std::move(job), token_});
  }
  wake_.notify_one();
  return true;
}

void Worker::Cancel() {
  const std::lock_guard<std::mutex> lock(mutex_);
  token_->Cancel();
  token_ = std::make_shared<CancelToken>();
}

void Worker::Close() {
  const std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
}

bool Worker::WaitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, limit,
                        [this] { return queue_.empty() && !running_; });
}

void Worker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;  // ending, and nothing left to run
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    lock.unlock();
    try {
      next.job(*next.token);
    } catch (const std::exception& error) {
      // Jobs report their own failures; one that got away still must not
      // end the program.
      std::cerr << "Vantrel: a background job failed: " << error.what() << "\n";
    }
    next = {};  // what the job holds is released on this thread
    lock.lock();
    running_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace vantrel
