#include "download/http_fetch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "core/text_lines.h"
#include "download/curl_library.h"
#include "download/metar_document.h"
#include "download/transfer_watch.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kUserAgent = "Vantrel";
// The longest the transfer waits on its sockets before it looks at the cancel
// flag and the time limits again. libcurl's own progress callback comes only
// about once a second while the connection is quiet.
constexpr int kPollMilliseconds = 50;
// libcurl's own deadline lies this far behind ours, so that ours, which says
// why, comes first.
constexpr milliseconds kDeadlineSlack{1000};

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 ||
         status == 308;
}

// More header data than any server of METAR files sends; a server that
// sends more is broken or hostile, and it is refused before libcurl's own,
// far higher limit.
constexpr size_t kMostHeaderBytes = 64 * 1024;

Error Failure(std::string reason, ErrorKind kind = ErrorKind::kFailed) {
  return Error(std::move(reason), kind);
}

// What went wrong, in words a pilot can read, for the codes a transfer ends
// with; libcurl's own text goes to the detail.
std::string TransferWords(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "the server's address could not be found (its name is unknown, "
             "or the name server did not answer)";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "the proxy's address could not be found";
    case CURLE_COULDNT_CONNECT:
      return "the server could not be reached";
    case CURLE_OPERATION_TIMEDOUT:
      return "the server did not answer in time";
    case CURLE_GOT_NOTHING:
      return "the server closed the connection without an answer";
    case CURLE_PARTIAL_FILE:
      return "the connection broke before the whole document arrived";
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return "the connection to the server broke";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
      return "the server's answer was not HTTP";
    case CURLE_OUT_OF_MEMORY:
      // libcurl's answer to a header line or a header block above its limit.
      return "the server sent too much header data";
    case CURLE_URL_MALFORMAT:
      return "the address is not a valid web address";
    case CURLE_SSL_CONNECT_ERROR:
      return "no secure connection to the server could be made";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
      return "the server's certificate could not be verified";
    case CURLE_BAD_CONTENT_ENCODING:
      return "the server sent the document in a coding that cannot be read";
    default:
      return "the download failed (HTTP client error " +
             std::to_string(static_cast<int>(code)) + ")";
  }
}

// Why the document cannot be written to its part file, in plain words.
Error WriteFailure(int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) {
    return Error(
        std::string("there is no room for the document on the disk (") +
            std::strerror(error) + ")",
        ErrorKind::kInputOutput);
  }
  return Error(
      std::string("cannot write the document: ") + std::strerror(error),
      ErrorKind::kInputOutput);
}

// Sets libcurl's options, each checked: a libcurl that does not take one of
// them (an older one, which knows no protocol limit by name) would fetch
// with a limit missing, so the fetch does not start. The first refusal is
// kept.
class OptionSetter {
 public:
  OptionSetter(const CurlLibrary& api, CURL* curl) : api_(api), curl_(curl) {}

  template <typename Value>
  void Set(CURLoption option, Value value, const char* what) {
    if (!failure_.empty()) return;
    const CURLcode code = api_.easy_setopt(curl_, option, value);
    if (code != CURLE_OK) {
      failure_ = "libcurl does not take " + std::string(what) + " (" +
                 api_.easy_strerror(code) + "); the download was not made";
    }
  }

  // Fails with the first option libcurl did not take.
  Result<void> result() const {
    if (failure_.empty()) return {};
    return Error(failure_);
  }

 private:
  const CurlLibrary& api_;
  CURL* curl_;
  std::string failure_;
};

// One fetch: each answer of the redirect chain in turn, its body filtered
// into the part file when it is the document.
class Transfer {
 public:
  Transfer(const CurlLibrary& api, CURL* easy, CURLM* multi,
           const FetchOptions& options, PartFile& part)
      : api_(api),
        easy_(easy),
        multi_(multi),
        options_(options),
        part_(part),
        watch_(options) {}
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // The options of the whole fetch; fails when one is not taken.
  Result<void> SetOptions();
  // The note of the document that was kept (DocumentFilter::Note).
  Result<std::string> Run(std::string url);

 private:
  enum class Body { kNone, kDiscard, kKeep };

  static size_t OnHeader(char* data, size_t size, size_t count, void* user);
  static size_t OnBody(char* data, size_t size, size_t count, void* user);
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t,
                        curl_off_t);

  bool TakeHeader(std::string_view line);
  bool HeadEnded();
  bool TakeBody(std::string_view bytes);

  void StartHop();
  CURLcode Perform(const std::string& url);
  CURLcode DoneResult();
  bool Connected() const;
  // The reason in plain words, libcurl's own text kept in the detail.
  Error TransferFailed(Error reason);
  std::optional<Error> Ended(CURLcode code);
  std::optional<Error> Redirect(long redirects, std::string& url);
  Result<std::string> Finish();

  const CurlLibrary& api_;
  CURL* easy_;
  CURLM* multi_;
  const FetchOptions& options_;
  PartFile& part_;
  TransferWatch watch_;
  DocumentFilter filter_;
  char error_buffer_[CURL_ERROR_SIZE] = "";
  std::string kept_;  // the lines of the last piece of body that are kept

  // Of the answer being received.
  ResponseHead head_;
  bool head_seen_ = false;
  Body body_ = Body::kNone;
  int64_t body_bytes_ = 0;
  size_t head_bytes_ = 0;  // of the answer's head so far
  bool content_type_seen_ = false;
  std::string head_refusal_;
  std::string setup_failure_;  // an option or the multi handle failed
  bool too_large_ = false;
  int write_error_ = 0;
};

Result<void> Transfer::SetOptions() {
  OptionSetter set(api_, easy_);
  set.Set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols,
          "the limit to http and https (libcurl 7.85 or later has it)");
  set.Set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols,
          "the limit of redirects to http and https");
  // Redirects are followed here, each new address checked first.
  set.Set(CURLOPT_FOLLOWLOCATION, 0L, "not following redirects itself");
  // A stop or the connect limit must never wait for a name lookup that
  // hangs: libcurl would otherwise join its resolver thread, which waits as
  // long as the name server does.
  set.Set(CURLOPT_QUICK_EXIT, 1L,
          "leaving a hanging name lookup behind (libcurl 7.87 or later)");
  set.Set(CURLOPT_SSL_VERIFYPEER, 1L, "certificate verification");
  set.Set(CURLOPT_SSL_VERIFYHOST, 2L, "host name verification");
  set.Set(CURLOPT_NOSIGNAL, 1L, "working without signals");
  set.Set(CURLOPT_CONNECTTIMEOUT_MS,
          static_cast<long>(options_.connect_timeout.count()),
          "the connect timeout");
  set.Set(CURLOPT_NOPROGRESS, 0L, "the progress callback");
  set.Set(CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress,
          "the progress callback");
  set.Set(CURLOPT_XFERINFODATA, this, "the progress callback");
  set.Set(CURLOPT_MAXFILESIZE_LARGE,
          static_cast<curl_off_t>(options_.max_bytes), "the size limit");
  // The document as it is, never compressed: a compressed stream cut short
  // can come with a length that matches it, and libcurl does not check that
  // the stream ends.
  set.Set(CURLOPT_ACCEPT_ENCODING, "identity", "asking for plain text");
  set.Set(CURLOPT_HTTP_CONTENT_DECODING, 0L, "not decompressing");
  set.Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L, "hiding a proxy's answer");
  set.Set(CURLOPT_USERAGENT, kUserAgent, "the user agent");
  set.Set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader, "the header callback");
  set.Set(CURLOPT_HEADERDATA, this, "the header callback");
  set.Set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody, "the write callback");
  set.Set(CURLOPT_WRITEDATA, this, "the write callback");
  set.Set(CURLOPT_ERRORBUFFER, error_buffer_, "the error buffer");
  return set.result();
}

size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  transfer.watch_.Received(length);
  return transfer.TakeHeader(std::string_view(data, length)) ? length : 0;
}

size_t Transfer::OnBody(char* data, size_t size, size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  transfer.watch_.Received(length);
  return transfer.TakeBody(std::string_view(data, length)) ? length : 0;
}

int Transfer::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t,
                         curl_off_t) {
  return static_cast<Transfer*>(user)->watch_.Check() == TransferStop::kNone
             ? 0
             : 1;
}

// The status of a status line such as "HTTP/1.1 200 OK" or "HTTP/2 404".
long ParseStatus(std::string_view line) {
  const size_t space = line.find(' ');
  long status = 0;
  for (size_t at = space + 1;
       space != std::string_view::npos && at < line.size() && at < space + 4;
       ++at) {
    if (!std::isdigit(static_cast<unsigned char>(line[at]))) return 0;
    status = status * 10 + (line[at] - '0');
  }
  return status;
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

void AppendValue(std::string& to, std::string_view value) {
  if (!to.empty()) to += ", ";
  to += value;
}

bool Transfer::TakeHeader(std::string_view line) {
  head_bytes_ += line.size();
  if (head_bytes_ > kMostHeaderBytes) {
    head_refusal_ = "the server sent too much header data";
    return false;
  }
  // The protocol's name is case-sensitive: "http/1.1 200" is no status line
  // (the answer then has no status and is refused as not HTTP).
  if (line.rfind("HTTP/", 0) == 0) {
    // A new answer begins (after an interim one such as 100 Continue).
    head_ = ResponseHead{};
    head_.status = ParseStatus(line);
    content_type_seen_ = false;
    body_ = Body::kNone;
    return true;
  }
  line = Trim(line, "\r\n");
  if (line.empty()) return HeadEnded();
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string name = Lowercase(Trim(line.substr(0, colon)));
  const std::string_view value = Trim(line.substr(colon + 1));
  if (name == "content-type") {
    if (std::exchange(content_type_seen_, true)) {
      head_.more_content_types.emplace_back(value);
    } else {
      head_.content_type = value;
    }
  } else if (name == "content-length") {
    head_.content_lengths.emplace_back(value);
  } else if (name == "content-encoding") {
    AppendValue(head_.content_encoding, value);
  } else if (name == "transfer-encoding") {
    AppendValue(head_.transfer_encoding, value);
  }
  return true;
}

// Decides, before the first byte of the body, what becomes of it: an answer
// that is not the document ends the transfer here, so an error page is never
// read whole.
bool Transfer::HeadEnded() {
  if (head_.status == 0) {
    head_refusal_ = "the server's answer was not HTTP";
    return false;
  }
  if (head_.status >= 100 && head_.status < 200) {
    head_bytes_ = 0;
    return true;
  }
  head_seen_ = true;
  if (IsRedirect(head_.status)) {
    body_ = Body::kDiscard;
    return true;
  }
  if (const Result<void> taken = CheckResponse(head_); !taken.ok()) {
    head_refusal_ = taken.error();
    return false;
  }
  body_ = Body::kKeep;
  return true;
}

bool Transfer::TakeBody(std::string_view bytes) {
  body_bytes_ += static_cast<int64_t>(bytes.size());
  if (body_bytes_ > options_.max_bytes) {
    too_large_ = true;
    return false;
  }
  if (body_ == Body::kDiscard) return true;
  if (body_ != Body::kKeep) {
    // A body after an interim answer: a server that switched protocols.
    head_refusal_ = "the server answered HTTP " + std::to_string(head_.status) +
                    " and then sent something other than the document";
    return false;
  }
  kept_.clear();
  if (!filter_.Feed(bytes, kept_)) return false;
  if (!part_.Write(kept_)) {
    write_error_ = errno;
    return false;
  }
  return true;
}

void Transfer::StartHop() {
  watch_.StartHop();
  head_ = ResponseHead{};
  head_seen_ = false;
  head_bytes_ = 0;
  content_type_seen_ = false;
  body_ = Body::kNone;
  body_bytes_ = 0;
  error_buffer_[0] = '\0';
}

CURLcode Transfer::DoneResult() {
  int left = 0;
  while (CURLMsg* message = api_.multi_info_read(multi_, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
      return message->data.result;
    }
  }
  return CURLE_RECV_ERROR;
}

// One request and its answer, through the multi handle: libcurl waits on the
// sockets at most kPollMilliseconds at a time, so a cancel or a passed limit
// ends the transfer within that time, however quiet the connection is.
CURLcode Transfer::Perform(const std::string& url) {
  OptionSetter set(api_, easy_);
  set.Set(CURLOPT_URL, url.c_str(), "the address");
  const milliseconds remaining = std::max(watch_.Remaining(), milliseconds(0));
  set.Set(CURLOPT_TIMEOUT_MS,
          static_cast<long>((remaining + kDeadlineSlack).count()),
          "the deadline");
  if (const Result<void> taken = set.result(); !taken.ok()) {
    setup_failure_ = taken.error();
    return CURLE_FAILED_INIT;
  }
  if (const CURLMcode added = api_.multi_add_handle(multi_, easy_);
      added != CURLM_OK) {
    setup_failure_ = std::string("the HTTP client cannot start: ") +
                     api_.multi_strerror(added);
    return CURLE_FAILED_INIT;
  }
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  while (watch_.Check() == TransferStop::kNone) {
    int running = 0;
    CURLMcode status = api_.multi_perform(multi_, &running);
    if (status == CURLM_OK && running == 0) {
      result = DoneResult();
      break;
    }
    if (status == CURLM_OK) {
      status = api_.multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
    if (status != CURLM_OK) {
      setup_failure_ =
          std::string("the HTTP client failed: ") + api_.multi_strerror(status);
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  api_.multi_remove_handle(multi_, easy_);
  return result;
}

// Whether the transfer got as far as a server's address.
bool Transfer::Connected() const {
  char* address = nullptr;
  return api_.easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &address) == CURLE_OK &&
         address != nullptr && address[0] != '\0';
}

Error Transfer::TransferFailed(Error reason) {
  if (options_.detail != nullptr) *options_.detail = error_buffer_;
  return reason;
}

// Why the transfer of one answer failed, or nothing when it ended complete.
std::optional<Error> Transfer::Ended(CURLcode code) {
  if (!setup_failure_.empty()) return Failure(setup_failure_);
  if (watch_.stop() != TransferStop::kNone) {
    return Failure(StopReason(watch_.stop(), options_),
                   watch_.stop() == TransferStop::kCancelled
                       ? ErrorKind::kCancelled
                       : ErrorKind::kFailed);
  }
  if (too_large_ || code == CURLE_FILESIZE_EXCEEDED) {
    return Failure("the document is larger than " +
                   std::to_string(options_.max_bytes >> 20) + " MB");
  }
  if (write_error_ != 0) return WriteFailure(write_error_);
  if (!head_refusal_.empty()) return Failure(head_refusal_);
  if (!filter_.refusal().empty()) return Failure(filter_.refusal());
  if (code == CURLE_OPERATION_TIMEDOUT &&
      watch_.Elapsed() >= options_.deadline) {
    return Failure(StopReason(TransferStop::kDeadline, options_));
  }
  if (code == CURLE_OPERATION_TIMEDOUT && !Connected()) {
    return TransferFailed(Failure(
        "the server's address could not be found: the name server did not "
        "answer within " +
        Duration(options_.connect_timeout)));
  }
  if (code != CURLE_OK) {
    if (error_buffer_[0] == '\0') {
      std::snprintf(error_buffer_, sizeof error_buffer_, "%s",
                    api_.easy_strerror(code));
    }
    return TransferFailed(Failure(TransferWords(code)));
  }
  if (!head_seen_) return Failure("the server sent no answer");
  return std::nullopt;
}

// Moves `url` on to where a redirect points; the reason when it may not be
// followed.
std::optional<Error> Transfer::Redirect(long redirects, std::string& url) {
  const long status = head_.status;
  char* location = nullptr;
  if (api_.easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
      location == nullptr) {
    return Failure("the server answered HTTP " + std::to_string(status) +
                   " without saying where the document went");
  }
  if (const Result<void> allowed = CheckRedirect(url, location);
      !allowed.ok()) {
    return Failure(allowed.error());
  }
  if (redirects >= options_.max_redirects) {
    return Failure("the server redirected the download more than " +
                   std::to_string(options_.max_redirects) + " times");
  }
  url = location;
  return std::nullopt;
}

Result<std::string> Transfer::Finish() {
  if (const std::optional<int64_t> declared = DeclaredLength(head_);
      declared && *declared != body_bytes_) {
    return Failure("the server announced " + std::to_string(*declared) +
                   " bytes but sent " + std::to_string(body_bytes_));
  }
  curl_off_t length = -1;
  if (api_.easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) !=
      CURLE_OK) {
    length = -1;
  }
  kept_.clear();
  filter_.Finish(length >= 0, kept_);
  if (!part_.Write(kept_)) return WriteFailure(errno);
  if (const Result<void> finished = part_.Finish(); !finished.ok()) {
    return Failure(finished.error(), ErrorKind::kInputOutput);
  }
  return filter_.Note();
}

Result<std::string> Transfer::Run(std::string url) {
  for (long redirects = 0;; ++redirects) {
    StartHop();
    if (std::optional<Error> failure = Ended(Perform(url))) {
      return *std::move(failure);
    }
    if (!IsRedirect(head_.status)) return Finish();
    if (std::optional<Error> refused = Redirect(redirects, url)) {
      return *std::move(refused);
    }
  }
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  const std::string start = Lowercase(url.substr(0, 8));
  return start.rfind("http://", 0) == 0 || start.rfind("https://", 0) == 0;
}

Result<void> CheckRedirect(std::string_view from, std::string_view to) {
  if (!IsWebAddress(to)) {
    return Error(
        "the server redirected the download to an address that is not http "
        "or https");
  }
  if (Lowercase(from.substr(0, 8)) == "https://" &&
      Lowercase(to.substr(0, 7)) == "http://") {
    return Error(
        "the server redirected the secure (https) download to a plain http "
        "address, where it could be read and changed on its way");
  }
  return {};
}

Result<FetchedFile> FetchToFile(std::string_view url,
                                const fs::path& destination,
                                const FetchOptions& options) {
  if (url.empty()) return Failure("no address to fetch");
  if (!IsWebAddress(url)) {
    return Failure("the address must begin with http:// or https://");
  }
  std::error_code error;
  const fs::file_status existing = fs::symlink_status(destination, error);
  if (fs::exists(existing) && !fs::is_regular_file(existing)) {
    return Failure(destination.string() + " is not a plain file");
  }
  const Result<const CurlLibrary*> opened =
      options.curl != nullptr ? options.curl : OpenCurlLibrary();
  if (!opened.ok()) {
    return Failure("the HTTP client cannot start: " + opened.error());
  }
  const CurlLibrary* api = opened.value();
  Result<PartFile> made = PartFile::Create(destination, options.folder_lock);
  if (!made.ok()) return Failure(made.error());
  PartFile& part = made.value();
  const std::unique_ptr<CURL, void (*)(CURL*)> easy(api->easy_init(),
                                                    api->easy_cleanup);
  const std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(api->multi_init(),
                                                            api->multi_cleanup);
  if (!easy || !multi) return Failure("the HTTP client cannot start");
  Transfer transfer(*api, easy.get(), multi.get(), options, part);
  if (const Result<void> set = transfer.SetOptions(); !set.ok()) {
    return Failure(set.error());
  }
  Result<std::string> note = transfer.Run(std::string(url));
  if (!note.ok()) return Error(note.error(), note.kind());
  return FetchedFile{std::move(part), std::move(note).value()};
}

}  // namespace vantrel
