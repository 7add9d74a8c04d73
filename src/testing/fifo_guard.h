// A named pipe in place of a file, for tests of readers that must refuse it
// at once. A reader that waits on the pipe instead would hang the test; the
// guard releases such a reader after a while (it opens the pipe for writing
// and closes it again, which ends the wait with an empty read) and says so,
// so that the fault shows as a failed check, not as a test that never ends.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testing {

class FifoGuard {
 public:
  // Makes named pipes at `paths` and watches them until the guard goes.
  explicit FifoGuard(std::vector<std::filesystem::path> paths,
                     std::chrono::seconds patience = std::chrono::seconds(20))
      : paths_(std::move(paths)) {
    for (const std::filesystem::path& path : paths_) {
      if (::mkfifo(path.c_str(), 0644) != 0) {
        throw std::runtime_error("cannot make the pipe " + path.string());
      }
    }
    watcher_ = std::thread([this, patience] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_.wait_for(lock, patience, [this] { return stopping_; })) {
        return;
      }
      released_ = true;
      for (const std::filesystem::path& path : paths_) {
        // Read and write: opens at once whether or not a reader waits.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
    });
  }
  explicit FifoGuard(const std::filesystem::path& path)
      : FifoGuard(std::vector<std::filesystem::path>{path}) {}
  ~FifoGuard() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    done_.notify_all();
    watcher_.join();
  }
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

  // True when a reader had to be released from one of the pipes.
  bool released() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return released_;
  }

 private:
  std::vector<std::filesystem::path> paths_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool stopping_ = false;
  bool released_ = false;
  std::thread watcher_;
};

}  // namespace vantrel::testing
