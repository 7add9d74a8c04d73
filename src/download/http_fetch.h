// One HTTP or HTTPS document fetched into a file, whole or not at all.
//
// The document is written to a uniquely named file beside the destination and
// renamed over it only when the transfer ended complete with a 2xx status, so
// a failed fetch (an error status, a dropped or stalled connection, a bad
// address) leaves the previous file as it was. Only http and https are
// spoken, also after a redirect, and TLS certificates are verified. The call
// blocks until the transfer ends; it may run on any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantrel {

struct FetchOptions {
  std::chrono::milliseconds connect_timeout{15000};
  // A transfer that moves no byte for this long is given up.
  std::chrono::seconds stall_timeout{30};
  long max_redirects = 5;
  // Far above any real METAR file; a larger document is refused.
  int64_t max_bytes = int64_t{64} << 20;
};

struct FetchResult {
  bool ok = false;
  long http_status = 0;  // 0 when no response arrived
  std::string reason;    // why the fetch failed, for the user
};

FetchResult FetchToFile(std::string_view url,
                        const std::filesystem::path& destination,
                        const FetchOptions& options = {});

}  // namespace vantrel
