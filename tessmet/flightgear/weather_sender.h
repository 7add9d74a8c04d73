// The writes of the library, sent to FlightGear's JSON interface by a thread
// of its own, so that an entry point never waits for FlightGear's answer to
// a write: FlightGear answers from its main loop, and an application of
// weather is a dozen calls.
//
// The writes of the calls that come together (an application of weather
// makes its calls one right after another) go in one POST to
// /json/environment, FlightGear's own weather switched off first in it, in
// the order they were made; writes made while a POST waits for its answer go
// in the next. Every write is remembered (written_properties.h); after a
// POST that failed, or when asked to, the next POST holds everything
// remembered. One connection, kept open; no POST within the pause after a
// failure: what waits goes with the next call after it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "http_connection.h"
#include "written_properties.h"

namespace vantrel::flightgear {

inline constexpr const char* kWeatherRoot = "/environment";
inline constexpr const char* kMetarUpdatesPath =
    "/environment/params/metar-updates-environment";

class WeatherSender {
 public:
  WeatherSender(const HttpServer& server, RetryPause& pause);
  // Sends what waits first, unless within the pause after a failure: the
  // end waits for FlightGear's answers, each as long as the timeout allows.
  ~WeatherSender();
  WeatherSender(const WeatherSender&) = delete;
  WeatherSender& operator=(const WeatherSender&) = delete;

  // Remembers the writes and sends them soon.
  void Write(const std::vector<PropertyWrite>& writes);

  // Has everything remembered sent again, when anything is.
  void WriteAllAgain();

  // Has what waits sent now (FlightGear answered again after a failure).
  void Nudge();

  // The value last written to `path`, if this library wrote one.
  std::optional<nlohmann::json> Written(std::string_view path) const;

 private:
  void Run();
  // What the next POST holds, taken from what waits; empty when nothing
  // does.
  std::vector<PropertyWrite> TakeNext();
  bool Post(const std::vector<PropertyWrite>& writes);

  HttpServer server_;
  RetryPause& pause_;
  std::string answer_;
  CurlEasy handle_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  WrittenProperties written_;
  std::vector<PropertyWrite> waiting_;
  bool all_again_ = false;
  bool nudged_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace vantrel::flightgear
