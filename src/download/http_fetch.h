// One HTTP or HTTPS document fetched into a part file beside its destination.
//
// The document is written to a part file of its own (download/part_file.h),
// which the result hands back only when the transfer ended complete with
// status 200 and the answer is a METAR text document (download/
// metar_document.h); the caller loads it from there and puts it in place.
// Every other end (an error status, a refused document, a dropped, stalled,
// too slow or cancelled transfer, a bad address) removes the part file and
// says why. Only http and https are spoken: libcurl is limited to them, and
// this code checks the address it starts with and each one it is redirected
// to. TLS certificates are verified. A libcurl that refuses any option the
// fetch sets is not used. The call blocks until the transfer ends, at most
// the deadline; it may run on any thread, and another thread stops it at
// once through the cancel token.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/cancel_token.h"
#include "core/result.h"
#include "download/part_file.h"

namespace vantrel {

struct CurlLibrary;

struct FetchOptions {
  std::chrono::milliseconds connect_timeout{15000};
  // A transfer that moves no byte for this long is given up.
  std::chrono::seconds stall_timeout{30};
  // A transfer that moves fewer than `low_speed_bytes_per_second` on average
  // over `low_speed_time` is given up: a server that drips a byte now and
  // then never stalls, yet never ends either.
  int64_t low_speed_bytes_per_second = 1024;
  std::chrono::milliseconds low_speed_time{30000};
  // The longest a whole fetch may take, redirects included.
  std::chrono::milliseconds deadline{std::chrono::minutes(5)};
  long max_redirects = 5;
  // Far above any real METAR file; a larger document is refused.
  int64_t max_bytes = int64_t{64} << 20;
  // Set by another thread to stop the fetch; it ends within a fraction of a
  // second, removing its part file.
  const CancelToken* cancel = nullptr;
  // libcurl's functions; nullptr for the system's libcurl.
  const CurlLibrary* curl = nullptr;
  // The lock of the destination's folder, when the caller holds it: the part
  // file is recorded there as this program's (download/part_file.h).
  const FolderLock* folder_lock = nullptr;
  // Where libcurl's own words for a transfer that failed are put, for the
  // log and --verbose (the reason is in plain words); nothing: nowhere.
  std::string* detail = nullptr;
};

// A document that was taken, waiting in its part file beside the
// destination.
struct FetchedFile {
  PartFile document;
  // What was left out of it (lines that are not UTF-8, a last line that may
  // have been cut off); empty when nothing was.
  std::string note;
};

// Fails with why, for the user: as kCancelled when stopped through the
// cancel token, as kInputOutput when the part file could not be written.
Result<FetchedFile> FetchToFile(std::string_view url,
                                const std::filesystem::path& destination,
                                const FetchOptions& options = {});

// Whether `url` names an http or https address (the scheme in any case).
bool IsWebAddress(std::string_view url);

// Whether a redirect from `from` to the absolute address `to` may be
// followed: only to http or https, and never from https down to http.
Result<void> CheckRedirect(std::string_view from, std::string_view to);

}  // namespace vantrel
