// The reads of the library: GETs to FlightGear's JSON interface, those of
// one round made at the same time, so that a round costs one wait for
// FlightGear however many nodes it asks for (FlightGear answers from its
// main loop, a few times a second, every request that has come in).
//
// Used by the caller of the entry points alone, one round at a time. The
// connections stay open between rounds, one for each request of the
// largest round.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http_connection.h"

namespace vantrel::flightgear {

class HttpReader {
 public:
  HttpReader(const HttpServer& server, RetryPause& pause);
  ~HttpReader();
  HttpReader(const HttpReader&) = delete;
  HttpReader& operator=(const HttpReader&) = delete;

  // The answers to GETs of `targets` ("/position", "/environment?d=2"), in
  // their order: each the node answered, or null for an answer that is not
  // one (an error status, a text that is no JSON). Nothing when the round
  // failed: a request not answered within the timeout, no server listening,
  // or within the pause after such a failure.
  std::optional<std::vector<nlohmann::json>> Round(
      const std::vector<std::string>& targets);

  // True when a connection was closed since the last call: a FlightGear
  // that was restarted does not know what the one before it was told.
  bool TakeClosed();

 private:
  struct Request {
    CurlEasy handle;
    std::string answer;
  };

  // Runs the requests added to the multi handle until all have ended or
  // the deadline has passed; false when any did not end well.
  bool RunAll(size_t count);
  nlohmann::json Answer(Request& request) const;

  HttpServer server_;
  RetryPause& pause_;
  CURLM* multi_;
  std::vector<std::unique_ptr<Request>> requests_;
  int closed_ = 0;
};

}  // namespace vantrel::flightgear
