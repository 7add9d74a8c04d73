// A stand-in for FlightGear's HTTP server and its JSON interface to the
// property tree, on 127.0.0.1 on a port the system chooses. It records every
// request, answers GET /json/PATH[?d=DEPTH] with the node PATH as FlightGear
// shows it (name, index, value, children to the depth), and takes a POST to
// /json/PATH as FlightGear does, setting the named children below PATH in
// the order of the body's arrays. Connections are kept open, several at a
// time. It can be told to stay silent, as a hung simulator would, to answer
// only after a delay, as FlightGear does from its main loop, to answer a
// target with a text of its own (no JSON), and to restart: every connection
// closes and everything written is forgotten.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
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
  using json = nlohmann::json;

  // One property set by a POST: its path as the body named it ("entry[2]"
  // where the body gave an index) and its value.
  struct Write {
    std::string path;
    json value;
  };

  struct Request {
    std::string method;
    std::string target;         // after /json, with the query
    std::vector<Write> writes;  // of a POST, in their order
    int replies_before = 0;     // replies sent before it came
  };

  // Serving from a thread of its own at once, or from StartServing() on:
  // until then the system takes connections and their requests, and nothing
  // is answered (a test that forks does so without a second thread).
  enum class Start { kNow, kLater };

  explicit FakePropertyServer(
      Behaviour behaviour = Behaviour::kAnswer,
      std::chrono::milliseconds reply_delay = std::chrono::milliseconds(0),
      Start start = Start::kNow)
      : behaviour_(behaviour), reply_delay_(reply_delay) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    if (start == Start::kNow) StartServing();
  }

  ~FakePropertyServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }

  void StartServing() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  }

  FakePropertyServer(const FakePropertyServer&) = delete;
  FakePropertyServer& operator=(const FakePropertyServer&) = delete;

  int port() const { return port_; }

  // A value of the simulator's own (a position, a setting): it stays
  // through a restart.
  void SetValue(const std::string& path, const json& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    own_[path] = value;
    values_[path] = value;
  }

  // What PATH holds now; nothing when it was never given a value.
  std::optional<json> Value(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = values_.find(path);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

  // GETs of `target` (after /json, with the query) are answered with
  // `text`; an empty text gives them their node again.
  void SetRawAnswer(const std::string& target, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (text.empty()) {
      raw_.erase(target);
    } else {
      raw_[target] = text;
    }
  }

  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  // The requests once `done` holds for them, or after a few seconds those
  // there are, so that a test that expects too much fails instead of
  // hanging.
  template <typename Done>
  std::vector<Request> WaitFor(Done done) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5),
                      [&] { return done(requests_); });
    return requests_;
  }

  // Returns once every request has been answered, or after a few seconds.
  void WaitUntilAnswered() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5),
                      [&] { return replies_sent_ == replies_queued_; });
  }

  // Closes every connection and forgets every value written, keeping the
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
  struct Client {
    int fd;
    std::string pending;
  };
  struct Reply {
    Clock::time_point due;
    int fd;
    std::string text;
  };

  void Serve() {
    std::vector<Client> clients;
    const auto drop_all = [&] {
      for (const Client& client : clients) close(client.fd);
      clients.clear();
      std::lock_guard<std::mutex> lock(mutex_);
      replies_queued_ -= static_cast<int>(replies_.size());
      replies_.clear();
    };
    while (!stop_) {
      if (TakeRestart()) drop_all();
      SendDueReplies();
      std::vector<pollfd> entries{{listener_, POLLIN, 0}};
      for (const Client& client : clients) {
        entries.push_back({client.fd, POLLIN, 0});
      }
      if (poll(entries.data(), entries.size(), WaitMs()) <= 0) continue;
      if (entries[0].revents & POLLIN) Accept(clients);
      for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].revents == 0) continue;
        if (!Receive(clients[i - 1])) Drop(clients[i - 1]);
      }
      std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
    }
    drop_all();
  }

  // A client gone takes its replies with it: its descriptor may be the
  // next client's.
  void Drop(Client& client) {
    close(client.fd);
    std::lock_guard<std::mutex> lock(mutex_);
    replies_queued_ -= static_cast<int>(std::erase_if(
        replies_, [&](const Reply& reply) { return reply.fd == client.fd; }));
    client.fd = -1;
  }

  // A few times a second at most, so that the destructor and a restart are
  // never kept waiting, and no longer than the next reply is due.
  int WaitMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    int wait_ms = 20;
    for (const Reply& reply : replies_) {
      const auto until = std::chrono::duration_cast<std::chrono::milliseconds>(
          reply.due - Clock::now());
      wait_ms = std::clamp(static_cast<int>(until.count()), 0, wait_ms);
    }
    return wait_ms;
  }

  void Accept(std::vector<Client>& clients) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    clients.push_back({fd, {}});
    std::lock_guard<std::mutex> lock(mutex_);
    ++connections_;
  }

  // False when the client has gone.
  bool Receive(Client& client) {
    char buffer[8192];
    const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    client.pending.append(buffer, static_cast<size_t>(n));
    for (;;) {
      const size_t head_end = client.pending.find("\r\n\r\n");
      if (head_end == std::string::npos) return true;
      const std::string head = client.pending.substr(0, head_end);
      const size_t length = ContentLength(head);
      if (client.pending.size() < head_end + 4 + length) return true;
      const std::string body = client.pending.substr(head_end + 4, length);
      client.pending.erase(0, head_end + 4 + length);
      Take(client.fd, head, body);
    }
  }

  static size_t ContentLength(const std::string& head) {
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(head.substr(at + 17));
  }

  bool TakeRestart() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!restart_) return false;
    values_ = own_;
    restart_ = false;
    changed_.notify_all();
    return true;
  }

  // Records the request and does what it says.
  void Take(int fd, const std::string& head, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    Request request;
    request.method = head.substr(0, head.find(' '));
    const size_t target_at = head.find(' ') + 1;
    std::string target =
        head.substr(target_at, head.find(' ', target_at) - target_at);
    request.target = target.rfind("/json", 0) == 0 ? target.substr(5) : target;
    request.replies_before = replies_sent_;
    const std::string path = request.target.substr(0, request.target.find('?'));
    std::string answer = "{}";
    int status = 200;
    if (request.method == "POST") {
      const json parsed = json::parse(body, nullptr, false);
      if (!parsed.is_discarded()) Flatten(parsed, path, request.writes);
      for (const Write& write : request.writes) {
        values_[write.path] = write.value;
      }
    } else if (const auto raw = raw_.find(request.target); raw != raw_.end()) {
      answer = raw->second;
    } else if (std::optional<json> node = Node(path, Depth(request.target))) {
      answer = node->dump();
    } else {
      status = 404;
    }
    requests_.push_back(std::move(request));
    changed_.notify_all();
    if (behaviour_ == Behaviour::kSilent) return;
    ++replies_queued_;
    replies_.push_back({Clock::now() + reply_delay_, fd,
                        "HTTP/1.1 " + std::to_string(status) +
                            (status == 200 ? " OK" : " Not Found") +
                            "\r\nContent-Type: application/json"
                            "\r\nContent-Length: " +
                            std::to_string(answer.size()) + "\r\n\r\n" +
                            answer});
  }

  static int Depth(const std::string& target) {
    const size_t at = target.find("?d=");
    if (at == std::string::npos) return 1;
    return std::max(1, std::atoi(target.c_str() + at + 3));
  }

  // A POST body's writes, as FlightGear takes them: an object with a name
  // (and an index) is the child of that name, its children are taken one
  // after another, and an object without children sets its value.
  static void Flatten(const json& node, const std::string& base,
                      std::vector<Write>& writes) {
    if (!node.is_object()) return;
    std::string path = base;
    if (node.contains("name")) {
      path += "/" + node["name"].get<std::string>();
      if (node.contains("index")) {
        path += "[" + std::to_string(node["index"].get<int>()) + "]";
      }
    }
    if (node.contains("children")) {
      for (const json& child : node["children"]) Flatten(child, path, writes);
    } else if (node.contains("value")) {
      writes.push_back({path, node["value"]});
    }
  }

  // The node at `path` as FlightGear answers it, with its children to the
  // depth; nothing when there is no such node.
  std::optional<json> Node(const std::string& path, int depth) const {
    const std::string prefix = path + "/";
    std::vector<std::string> children;
    for (const auto& [key, value] : values_) {
      if (key.rfind(prefix, 0) != 0) continue;
      const std::string rest = key.substr(prefix.size());
      const std::string child = prefix + rest.substr(0, rest.find('/'));
      if (std::find(children.begin(), children.end(), child) ==
          children.end()) {
        children.push_back(child);
      }
    }
    const auto value = values_.find(path);
    if (value == values_.end() && children.empty()) return std::nullopt;
    const std::string segment = path.substr(path.rfind('/') + 1);
    const size_t bracket = segment.find('[');
    json node = {{"path", path},
                 {"name", segment.substr(0, bracket)},
                 {"index", bracket == std::string::npos
                               ? 0
                               : std::atoi(segment.c_str() + bracket + 1)},
                 {"nChildren", children.size()}};
    if (value != values_.end()) node["value"] = value->second;
    if (depth > 0 && !children.empty()) {
      node["children"] = json::array();
      for (const std::string& child : children) {
        node["children"].push_back(*Node(child, depth - 1));
      }
    }
    return node;
  }

  void SendDueReplies() {
    std::vector<Reply> due;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const Clock::time_point now = Clock::now();
      for (auto it = replies_.begin(); it != replies_.end();) {
        if (it->due > now) {
          ++it;
          continue;
        }
        due.push_back(std::move(*it));
        it = replies_.erase(it);
      }
    }
    if (due.empty()) return;
    for (const Reply& reply : due) {
      send(reply.fd, reply.text.data(), reply.text.size(), MSG_NOSIGNAL);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    replies_sent_ += static_cast<int>(due.size());
    changed_.notify_all();
  }

  Behaviour behaviour_;
  std::chrono::milliseconds reply_delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, json> own_;
  std::map<std::string, json> values_;
  std::map<std::string, std::string> raw_;
  std::vector<Request> requests_;
  std::deque<Reply> replies_;
  int replies_sent_ = 0;
  int replies_queued_ = 0;
  int connections_ = 0;
  bool restart_ = false;
  std::thread thread_;
};

}  // namespace vantrel::testing
