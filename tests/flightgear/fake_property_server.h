// A stand-in for FlightGear's property server on 127.0.0.1, on a port the
// system chooses: it records every line it receives, answers "get PATH" with
// the value it was given for PATH, and can be told to stay silent or to drop
// each connection, as a hung or a closing simulator would.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testing {

class FakePropertyServer {
 public:
  enum class Behaviour { kAnswer, kSilent, kCloseAfterReply };

  explicit FakePropertyServer(Behaviour behaviour = Behaviour::kAnswer)
      : behaviour_(behaviour) {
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

  void SetValue(const std::string& path, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[path] = value;
  }

  // Every line received so far, over every connection, without line ends.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  // The lines once at least `count` have come, or after a few seconds those
  // there are, so that a test that expects too many fails instead of hanging.
  std::vector<std::string> WaitForLines(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5),
                      [&] { return lines_.size() >= count; });
    return lines_;
  }

  // Returns once the server has closed `count` connections itself, or after
  // a few seconds.
  void WaitForDisconnects(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5),
                      [&] { return disconnects_ >= count; });
  }

  int Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }

 private:
  // Polls a few times a second, so the destructor is never kept waiting.
  bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 20) > 0;
  }

  void Serve() {
    int client = -1;
    std::string pending;
    while (!stop_) {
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
        close(client);
        client = -1;
        pending.clear();
        continue;
      }
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        if (Take(line, client)) {
          close(client);
          std::lock_guard<std::mutex> lock(mutex_);
          ++disconnects_;
          changed_.notify_all();
          client = -1;
          pending.clear();
          break;
        }
      }
    }
    if (client >= 0) close(client);
  }

  // Records the line and answers it; true when the connection is to close.
  bool Take(const std::string& line, int client) {
    std::string reply;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
      changed_.notify_all();
      if (line.rfind("get ", 0) != 0 || behaviour_ == Behaviour::kSilent) {
        return false;
      }
      const auto found = values_.find(line.substr(4));
      reply = (found != values_.end() ? found->second : "") + "\r\n";
    }
    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    return behaviour_ == Behaviour::kCloseAfterReply;
  }

  Behaviour behaviour_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> lines_;
  int connections_ = 0;
  int disconnects_ = 0;
  std::thread thread_;
};

}  // namespace vantrel::testing
