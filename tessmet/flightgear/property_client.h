// A client of FlightGear's property server (the "telnet" interface started
// with fgfs --telnet=PORT), in its raw data mode: "get PATH" answers with the
// value on one line, "set PATH VALUE" answers nothing.
//
// FlightGear serves the connection a few times a second from its main loop,
// and each time answers every line that has come in. So requests are sent
// together: all the "get" lines of a read go out before the first reply is
// read, and the writes of one batch go out in one send; a read then costs
// one wait for the server, however many values it asks for.
//
// One connection, opened by the first request and dropped at the first
// failure; the request after a failure opens a new one, but not before a
// short pause, so that a simulator that is gone costs one timeout per pause
// and not one per property. Every wait (connecting, sending, the replies of
// one read) is bounded by the timeout.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::flightgear {

// One property write: "set PATH VALUE".
struct PropertyWrite {
  std::string path;
  std::string value;
  bool operator==(const PropertyWrite&) const = default;
};

class PropertyClient {
 public:
  using Clock = std::chrono::steady_clock;
  // The lines to send on a new connection, after the switch to data mode;
  // asked for at every connection, so that a simulator that was restarted
  // can be told again what the one before it was told.
  using Greeting = std::function<std::vector<std::string>()>;

  // `host` is a numeric IPv4 or IPv6 address: a name would need a lookup
  // whose wait cannot be bounded.
  PropertyClient(std::string host, int port, std::chrono::milliseconds timeout,
                 std::chrono::milliseconds retry_pause, Greeting greeting);
  ~PropertyClient();
  PropertyClient(const PropertyClient&) = delete;
  PropertyClient& operator=(const PropertyClient&) = delete;

  // The values of `paths` as text, in their order; nothing when the server
  // cannot be reached or does not answer them all in time.
  std::optional<std::vector<std::string>> Get(
      const std::vector<std::string>& paths);

  // Sends the lines ("set PATH VALUE" and the like) together; false when
  // they could not be sent.
  bool Send(const std::vector<std::string>& lines);

 private:
  // True when a connection is open or could be opened now.
  bool Connect();
  bool SendText(const std::string& text);
  std::optional<std::string> ReadLine(Clock::time_point deadline);
  void DropStaleInput();
  void Fail();
  void Close();

  std::string host_;
  int port_;
  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds retry_pause_;
  Greeting greeting_;
  int fd_ = -1;
  std::string received_;
  std::optional<Clock::time_point> failed_at_;
};

// "set PATH VALUE".
std::string SetLine(const PropertyWrite& write);

}  // namespace vantrel::flightgear
