// A client of FlightGear's property server (the "telnet" interface started
// with fgfs --telnet=PORT), in its raw data mode: "get PATH" answers with the
// value on one line, "set PATH VALUE" answers nothing.
//
// One connection, opened by the first request and dropped at the first
// failure; the request after a failure opens a new one, but not before a
// short pause, so that a simulator that is gone costs one timeout per pause
// and not one per property. Every wait (connecting, sending, one reply) is
// bounded by the timeout.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::flightgear {

class PropertyClient {
 public:
  using Clock = std::chrono::steady_clock;

  // `host` is a numeric IPv4 or IPv6 address: a name would need a lookup
  // whose wait cannot be bounded. The `greeting` lines are sent first on
  // every new connection, after the switch to data mode.
  PropertyClient(std::string host, int port, std::chrono::milliseconds timeout,
                 std::chrono::milliseconds retry_pause,
                 std::vector<std::string> greeting);
  ~PropertyClient();
  PropertyClient(const PropertyClient&) = delete;
  PropertyClient& operator=(const PropertyClient&) = delete;

  // The property's value as text; nothing when the server cannot be reached
  // or does not answer in time.
  std::optional<std::string> Get(std::string_view path);

  // Sends the write; false when it could not be sent.
  bool Set(std::string_view path, std::string_view value);

 private:
  // True when a connection is open or could be opened now.
  bool Connect();
  bool SendLine(std::string line);
  std::optional<std::string> ReadLine(Clock::time_point deadline);
  void DropStaleInput();
  void Close();

  std::string host_;
  int port_;
  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds retry_pause_;
  std::vector<std::string> greeting_;
  int fd_ = -1;
  std::string received_;
  std::optional<Clock::time_point> failed_at_;
};

}  // namespace vantrel::flightgear
