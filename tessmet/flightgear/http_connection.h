// What the library's requests to FlightGear's HTTP server share: the server
// (always on this computer's 127.0.0.1: the README starts FlightGear with its
// server bound there, so that nobody else can set its properties), libcurl
// handles set up for it, and the pause after a failure.
//
// Every request is bounded by the timeout, connecting included. Connections
// are kept open between requests; when one is closed (FlightGear restarted,
// or closed it after its idle time) the handle counts it, so that the
// library can write the weather again to the FlightGear it finds next.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::flightgear {

using Clock = std::chrono::steady_clock;

struct HttpServer {
  int port = 0;
  std::chrono::milliseconds timeout{500};
};

struct CurlEasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

// The address of `target` ("/position", "/environment?d=2") under the
// server's /json.
std::string JsonUrl(const HttpServer& server, std::string_view target);

// A handle for the server: HTTP to 127.0.0.1 only and never through a
// proxy, bounded by the timeout, the answer appended to `*answer`, and every
// connection it closes counted in `*closed` unless that is null. Null when
// libcurl cannot make one.
CurlEasy NewHandle(const HttpServer& server, std::string* answer, int* closed);

// After a failure the server is tried again no sooner than the pause, so
// that an application of weather to a FlightGear that is gone waits one
// timeout and not one per request. Shared by the reads and the writes.
class RetryPause {
 public:
  explicit RetryPause(std::chrono::milliseconds pause) : pause_(pause) {}

  // True within the pause after the last failure.
  bool Holding() const;
  void Failed();
  void Succeeded();

 private:
  const std::chrono::milliseconds pause_;
  mutable std::mutex mutex_;
  std::optional<Clock::time_point> failed_at_;
};

}  // namespace vantrel::flightgear
