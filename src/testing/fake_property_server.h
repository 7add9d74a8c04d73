// A stand-in for FlightGear's property server on 127.0.0.1, on a port the
// system chooses: it records every line it receives, keeps the value of
// every "set", and answers "get PATH" with the value PATH holds. It can be
// told to stay silent, as a hung simulator would, to answer only after a
// delay, as FlightGear does from its main loop (the replies to lines that
// came in together go out together), and to restart: the connection closes
// and everything written is forgotten.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testing {

class FakePropertyServer {
 public:
  enum class Behaviour { kAnswer, kSilent };
  using Clock = std::chrono::steady_clock;

  explicit FakePropertyServer(
      Behaviour behaviour = Behaviour::kAnswer,
      std::chrono::milliseconds reply_delay = std::chrono::milliseconds(0))
      : behaviour_(behaviour), reply_delay_(reply_delay) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~FakePropertyServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  FakePropertyServer(const FakePropertyServer&) = delete;
  FakePropertyServer& operator=(const FakePropertyServer&) = delete;

  int port() const { return port_; }

  // A value of the simulator's own (a position, a setting): it stays
  // through a restart.
  void SetValue(const std::string& path, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    own_[path] = value;
    values_[path] = value;
  }

  // What PATH holds now; nothing when it was never given a value.
  std::optional<std::string> Value(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = values_.find(path);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

  // Every line received so far, over every connection, without line ends.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  // For each line received, how many replies had been sent before it came.
  std::vector<int> RepliesBefore() {
    std::lock_guard<std::mutex> lock(mutex_);
    return replies_before_;
  }

  // The lines once at least `count` have come, or after a few seconds those
  // there are, so that a test that expects too many fails instead of hanging.
  std::vector<std::string> WaitForLines(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5),
                      [&] { return lines_.size() >= count; });
    return lines_;
  }

  // Closes the connection and forgets every value written, keeping the
  // simulator's own; returns once that is done, or after a few seconds.
  void Restart() {
    std::unique_lock<std::mutex> lock(mutex_);
    restart_ = true;
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return !restart_; });
  }

  int Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }

 private:
  struct Reply {
    Clock::time_point due;
    std::string text;
  };

  // Waits for `fd` a few times a second at most, so that the destructor
  // and a restart are never kept waiting, and no longer than the next
  // reply is due.
  bool Readable(int fd) {
    int wait_ms = 20;
    if (!replies_.empty()) {
      const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(
          replies_.front().due - Clock::now());
      wait_ms = std::clamp(static_cast<int>(until.count()), 0, wait_ms);
    }
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, wait_ms) > 0;
  }

  void Serve() {
    int client = -1;
    std::string pending;
    const auto drop = [&] {
      if (client >= 0) close(client);
      client = -1;
      pending.clear();
      replies_.clear();
    };
    while (!stop_) {
      if (TakeRestart()) drop();
      if (client >= 0) SendDueReplies(client);
      if (client < 0) {
        if (!Readable(listener_)) continue;
        client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard<std::mutex> lock(mutex_);
        ++connections_;
        continue;
      }
      if (!Readable(client)) continue;
      char buffer[4096];
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) {
        drop();
        continue;
      }
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        Take(pending.substr(0, end));
        pending.erase(0, end + 2);
      }
    }
    drop();
  }

  bool TakeRestart() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!restart_) return false;
    values_ = own_;
    restart_ = false;
    changed_.notify_all();
    return true;
  }

  // Records the line and does what it says.
  void Take(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
    replies_before_.push_back(replies_sent_);
    changed_.notify_all();
    if (line.rfind("set ", 0) == 0) {
      const size_t space = line.find(' ', 4);
      if (space != std::string::npos) {
        values_[line.substr(4, space - 4)] = line.substr(space + 1);
      }
      return;
    }
    if (line.rfind("get ", 0) != 0 || behaviour_ == Behaviour::kSilent) {
      return;
    }
    const auto found = values_.find(line.substr(4));
    replies_.push_back(
        {Clock::now() + reply_delay_,
         (found != values_.end() ? found->second : "") + "\r\n"});
  }

  void SendDueReplies(int client) {
    std::string text;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const Clock::time_point now = Clock::now();
      while (!replies_.empty() && replies_.front().due <= now) {
        text += replies_.front().text;
        replies_.pop_front();
        ++replies_sent_;
      }
    }
    if (!text.empty()) send(client, text.data(), text.size(), MSG_NOSIGNAL);
  }

  Behaviour behaviour_;
  std::chrono::milliseconds reply_delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> own_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> lines_;
  std::vector<int> replies_before_;
  std::deque<Reply> replies_;
  int replies_sent_ = 0;
  int connections_ = 0;
  bool restart_ = false;
  std::thread thread_;
};

}  // namespace vantrel::testing
