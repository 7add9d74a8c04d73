// A small HTTP server on 127.0.0.1 for tests of the download: each path gets
// a scripted answer, including ones a real server gives only when something
// goes wrong (a connection dropped half-way through the body, a server that
// stops sending or drips, a body without a length). It serves one connection
// at a time on a thread of its own and stops when it is destroyed; a stalled
// or dripping answer lasts at most `max_stall`.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace vantrel::testing {

struct ScriptedAnswer {
  enum class Kind {
    kWhole,         // status, headers and the whole body
    kCloseHalfway,  // announces the whole body, sends half of it, closes
    kStall,         // sends the headers and a little of the body, then nothing
    kDrip,          // sends the body `drip_piece` bytes at a time,
                    // `drip_interval` apart
    kNoLength,      // sends the whole body without a length, then closes
    kRaw,           // sends the body as the whole answer, head and all
  };
  int status = 200;
  std::string body;
  std::string extra_headers;  // each ending in "\r\n"
  Kind kind = Kind::kWhole;
  std::string content_type = "text/plain";  // empty: no Content-Type
  std::chrono::milliseconds drip_interval{100};
  size_t drip_piece = 1;
};

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(
      std::chrono::milliseconds max_stall = std::chrono::seconds(10))
      : max_stall_(max_stall) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      close(listener_);
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    thread_.join();
    close(listener_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void Answer(const std::string& path, int status, std::string body,
              std::string extra_headers = {},
              ScriptedAnswer::Kind kind = ScriptedAnswer::Kind::kWhole) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = {status, std::move(body), std::move(extra_headers), kind};
  }
  // A whole 200 answer sent `piece` bytes at a time, `pause` apart.
  void Drip(const std::string& path, std::string body, size_t piece,
            std::chrono::milliseconds pause) {
    ScriptedAnswer answer;
    answer.body = std::move(body);
    answer.kind = ScriptedAnswer::Kind::kDrip;
    answer.drip_interval = pause;
    answer.drip_piece = piece;
    Answer(path, std::move(answer));
  }
  void Answer(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(answer);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  int requests() const { return requests_; }
  // The bytes of dripping answers sent so far.
  int bytes_dripped() const { return bytes_dripped_; }

 private:
  bool Stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
  }

  void Serve() {
    while (!Stopping()) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 50) <= 0) continue;
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      Reply(connection, ReadPath(connection));
      close(connection);
    }
  }

  // The path of the request line; the rest of the request is read and
  // ignored.
  static std::string ReadPath(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd waiting{connection, POLLIN, 0};
      if (poll(&waiting, 1, 2000) <= 0) break;
      const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    const size_t start = request.find(' ');
    if (start == std::string::npos) return {};
    const size_t end = request.find(' ', start + 1);
    return request.substr(start + 1, end - start - 1);
  }

  static bool SendAll(int connection, const char* data, size_t length) {
    while (length > 0) {
      const ssize_t sent = send(connection, data, length, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      data += sent;
      length -= static_cast<size_t>(sent);
    }
    return true;
  }

  // Holds a stalled connection open until the client gives up on it, the
  // server stops or `max_stall` has passed.
  void WaitForHangUp(int connection) {
    const auto deadline = std::chrono::steady_clock::now() + max_stall_;
    while (!Stopping() && std::chrono::steady_clock::now() < deadline) {
      if (HungUp(connection, std::chrono::milliseconds(50))) return;
    }
  }

  // Whether the client closed the connection, waiting at most `wait`.
  static bool HungUp(int connection, std::chrono::milliseconds wait) {
    char byte;
    pollfd waiting{connection, POLLIN, 0};
    return poll(&waiting, 1, static_cast<int>(wait.count())) > 0 &&
           recv(connection, &byte, 1, MSG_DONTWAIT) <= 0;
  }

  // Sends the body a piece at a time until it is all sent, the client hangs
  // up, the server stops or `max_stall` has passed.
  void Drip(int connection, const ScriptedAnswer& answer) {
    const auto deadline = std::chrono::steady_clock::now() + max_stall_;
    const size_t piece = std::max<size_t>(answer.drip_piece, 1);
    for (size_t sent = 0; sent < answer.body.size(); sent += piece) {
      const size_t length = std::min(piece, answer.body.size() - sent);
      if (Stopping() || std::chrono::steady_clock::now() >= deadline ||
          HungUp(connection, answer.drip_interval) ||
          !SendAll(connection, answer.body.data() + sent, length)) {
        return;
      }
      bytes_dripped_ += static_cast<int>(length);
    }
  }

  void Reply(int connection, const std::string& path) {
    ++requests_;
    ScriptedAnswer answer{404, "not here\n", "", ScriptedAnswer::Kind::kWhole};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (const auto found = answers_.find(path); found != answers_.end()) {
        answer = found->second;
      }
    }
    if (answer.kind == ScriptedAnswer::Kind::kRaw) {
      SendAll(connection, answer.body.data(), answer.body.size());
      return;
    }
    std::string head =
        "HTTP/1.1 " + std::to_string(answer.status) + " Scripted\r\n";
    if (!answer.content_type.empty()) {
      head += "Content-Type: " + answer.content_type + "\r\n";
    }
    if (answer.kind != ScriptedAnswer::Kind::kNoLength) {
      head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n" + answer.extra_headers + "\r\n";
    if (!SendAll(connection, head.data(), head.size())) return;
    switch (answer.kind) {
      case ScriptedAnswer::Kind::kWhole:
      case ScriptedAnswer::Kind::kNoLength:
      case ScriptedAnswer::Kind::kRaw:
        SendAll(connection, answer.body.data(), answer.body.size());
        break;
      case ScriptedAnswer::Kind::kDrip:
        Drip(connection, answer);
        break;
      case ScriptedAnswer::Kind::kCloseHalfway:
        SendAll(connection, answer.body.data(), answer.body.size() / 2);
        break;
      case ScriptedAnswer::Kind::kStall:
        SendAll(connection, answer.body.data(), answer.body.size() / 4);
        WaitForHangUp(connection);
        break;
    }
  }

  std::chrono::milliseconds max_stall_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  bool stopping_ = false;
  std::map<std::string, ScriptedAnswer> answers_;
  std::atomic<int> requests_{0};
  std::atomic<int> bytes_dripped_{0};
};

}  // namespace vantrel::testing
