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

// Connects the non-blocking socket, waiting until the deadline at most.
bool Connected(int fd, const sockaddr_storage& address, socklen_t length,
               PropertyClient::Clock::time_point deadline) {
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
    return true;
  }
  if (errno != EINPROGRESS || !WaitFor(fd, POLLOUT, deadline)) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

PropertyClient::PropertyClient(std::string host, int port,
                               std::chrono::milliseconds timeout,
                               std::chrono::milliseconds retry_pause,
                               Greeting greeting)
    : host_(std::move(host)),
      port_(port),
      timeout_(timeout),
      retry_pause_(retry_pause),
      greeting_(std::move(greeting)) {}

PropertyClient::~PropertyClient() { Close(); }

bool PropertyClient::Connect() {
  if (fd_ >= 0) return true;
  if (failed_at_ && Clock::now() - *failed_at_ < retry_pause_) return false;
  sockaddr_storage address{};
  socklen_t length = 0;
  if (MakeAddress(host_, port_, address, length)) {
    fd_ = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC,
                 0);
  }
  if (fd_ < 0 || !Connected(fd_, address, length, Clock::now() + timeout_)) {
    Fail();
    return false;
  }
  failed_at_.reset();
  // Raw data mode: bare values, no prompt, no echo of a write.
  std::string text = "data\r\n";
  if (greeting_) {
    for (const std::string& line : greeting_()) text += line + "\r\n";
  }
  return SendText(text);
}

std::optional<std::vector<std::string>> PropertyClient::Get(
    const std::vector<std::string>& paths) {
  if (!Connect()) return std::nullopt;
  DropStaleInput();
  if (fd_ < 0) return std::nullopt;
  std::string text;
  for (const std::string& path : paths) text += "get " + path + "\r\n";
  if (!SendText(text)) return std::nullopt;
  // One wait for the whole round: the server answers the lines together.
  const Clock::time_point deadline = Clock::now() + timeout_;
  std::vector<std::string> values;
  values.reserve(paths.size());
  while (values.size() < paths.size()) {
    std::optional<std::string> line = ReadLine(deadline);
    if (!line) {
      // The replies still to come would be taken for those of the next
      // read: the connection goes.
      Fail();
      return std::nullopt;
    }
    values.push_back(std::move(*line));
  }
  return values;
}

bool PropertyClient::Send(const std::vector<std::string>& lines) {
  if (!Connect()) return false;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return SendText(text);
}

bool PropertyClient::SendText(const std::string& text) {
  const Clock::time_point deadline = Clock::now() + timeout_;
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n =
        send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        WaitFor(fd_, POLLOUT, deadline)) {
      continue;
    }
    Fail();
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
// its own) must not be taken as the answer to it. A connection the server
// has closed (a FlightGear that was restarted) is opened again at once.
void PropertyClient::DropStaleInput() {
  received_.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    Close();
    failed_at_.reset();
    if (!Connect()) return;
  }
}

void PropertyClient::Fail() {
  Close();
  failed_at_ = Clock::now();
}

void PropertyClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  received_.clear();
}

std::string SetLine(const PropertyWrite& write) {
  return "set " + write.path + " " + write.value;
}

}  // namespace vantrel::flightgear
