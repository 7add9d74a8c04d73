#include "property_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vantrel::flightgear {

namespace {

// Milliseconds left until `deadline`, never negative.
int MillisecondsLeft(PropertyClient::Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - PropertyClient::Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on `fd` until the deadline, through interruptions.
bool WaitFor(int fd, short events, PropertyClient::Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A socket address for a numeric host, IPv4 or IPv6.
bool MakeAddress(const std::string& host, int port, sockaddr_storage& address,
                 socklen_t& length) {
  std::memset(&address, 0, sizeof address);
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

}  // namespace

PropertyClient::PropertyClient(std::string host, int port,
                               std::chrono::milliseconds timeout,
                               std::chrono::milliseconds retry_pause,
                               std::vector<std::string> greeting)
    : host_(std::move(host)),
      port_(port),
      timeout_(timeout),
      retry_pause_(retry_pause),
      greeting_(std::move(greeting)) {}

PropertyClient::~PropertyClient() { Close(); }

bool PropertyClient::Connect() {
  if (fd_ >= 0) return true;
  if (failed_at_ && Clock::now() - *failed_at_ < retry_pause_) return false;
  const auto fail = [this] {
    Close();
    failed_at_ = Clock::now();
    return false;
  };
  sockaddr_storage address{};
  socklen_t length = 0;
  if (!MakeAddress(host_, port_, address, length)) return fail();
  fd_ =
      socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return fail();
  const Clock::time_point deadline = Clock::now() + timeout_;
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (errno != EINPROGRESS) return fail();
    if (!WaitFor(fd_, POLLOUT, deadline)) return fail();
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
        error != 0) {
      return fail();
    }
  }
  failed_at_.reset();
  // Raw data mode: bare values, no prompt, no echo of a write.
  if (!SendLine("data")) return fail();
  for (const std::string& line : greeting_) {
    if (!SendLine(line)) return fail();
  }
  return true;
}

std::optional<std::string> PropertyClient::Get(std::string_view path) {
  if (!Connect()) return std::nullopt;
  DropStaleInput();
  if (fd_ < 0) return std::nullopt;
  if (!SendLine("get " + std::string(path))) return std::nullopt;
  std::optional<std::string> line = ReadLine(Clock::now() + timeout_);
  if (!line) {
    Close();
    failed_at_ = Clock::now();
  }
  return line;
}

bool PropertyClient::Set(std::string_view path, std::string_view value) {
  if (!Connect()) return false;
  return SendLine("set " + std::string(path) + " " + std::string(value));
}

bool PropertyClient::SendLine(std::string line) {
  line += "\r\n";
  const Clock::time_point deadline = Clock::now() + timeout_;
  size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n =
        send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        WaitFor(fd_, POLLOUT, deadline)) {
      continue;
    }
    Close();
    failed_at_ = Clock::now();
    return false;
  }
  return true;
}

std::optional<std::string> PropertyClient::ReadLine(
    Clock::time_point deadline) {
  for (;;) {
    const size_t end = received_.find('\n');
    if (end != std::string::npos) {
      std::string line = received_.substr(0, end);
      received_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (!WaitFor(fd_, POLLIN, deadline)) return std::nullopt;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      received_.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      return std::nullopt;
    }
  }
}

// Anything the server said before this request (a late reply, a message of
// its own) must not be taken as the answer to it.
void PropertyClient::DropStaleInput() {
  received_.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The server closed the connection.
    Close();
    failed_at_.reset();
    if (!Connect()) return;
  }
}

void PropertyClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  received_.clear();
}

}  // namespace vantrel::flightgear
