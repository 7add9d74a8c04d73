#include "download/http_fetch.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>

#include "core/text_lines.h"
#include "download/curl_library.h"

namespace vantrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kUserAgent = "Vantrel";

// The file the document is written to until it is known to be whole.
class PartFile {
 public:
  explicit PartFile(const fs::path& destination) {
    std::string pattern = destination.string() + ".XXXXXX";
    fd_ = mkstemp(pattern.data());
    if (fd_ >= 0) path_ = pattern;
  }
  ~PartFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int64_t size() const { return size_; }

  bool Write(const char* data, size_t length) {
    if (!WriteAll(fd_, std::string_view(data, length))) {
      write_error_ = errno;
      return false;
    }
    size_ += static_cast<int64_t>(length);
    return true;
  }
  int write_error() const { return write_error_; }

  // Closes the file, gives it `mode` and renames it to `destination`; false
  // with errno set when any step fails.
  bool Install(const fs::path& destination, mode_t mode) {
    const int fd = fd_;
    fd_ = -1;
    if (fchmod(fd, mode) != 0 || fsync(fd) != 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return false;
    }
    if (close(fd) != 0) return false;
    if (rename(path_.c_str(), destination.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  std::string path_;
  int64_t size_ = 0;
  int write_error_ = 0;
};

struct Sink {
  PartFile& file;
  int64_t max_bytes;
  std::chrono::milliseconds stall_timeout;
  bool too_large = false;
  bool stalled = false;
  curl_off_t bytes_seen = 0;
  std::chrono::steady_clock::time_point last_byte =
      std::chrono::steady_clock::now();
};

// Gives up a transfer that has moved no byte for the stall timeout. libcurl's
// own low-speed check averages over several seconds, so a server that sends a
// burst and then stops would be given that much longer.
int CheckStall(void* user, curl_off_t, curl_off_t received, curl_off_t,
               curl_off_t) {
  Sink& sink = *static_cast<Sink*>(user);
  const auto now = std::chrono::steady_clock::now();
  if (received != sink.bytes_seen) {
    sink.bytes_seen = received;
    sink.last_byte = now;
    return 0;
  }
  if (now - sink.last_byte < sink.stall_timeout) return 0;
  sink.stalled = true;
  return 1;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  Sink& sink = *static_cast<Sink*>(user);
  const size_t length = size * count;
  if (sink.file.size() + static_cast<int64_t>(length) > sink.max_bytes) {
    sink.too_large = true;
    return 0;
  }
  return sink.file.Write(data, length) ? length : 0;
}

// The mode a new file gets: read and write for everyone the umask allows.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

FetchResult Failure(std::string reason, long status = 0) {
  return {false, status, std::move(reason)};
}

std::string SystemReason(std::string_view what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

void SetOptions(const CurlLibrary& api, CURL* curl, std::string_view url,
                Sink& sink, const FetchOptions& options, char* error_buffer) {
  const std::string address(url);
  api.easy_setopt(curl, CURLOPT_URL, address.c_str());
  api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.easy_setopt(curl, CURLOPT_MAXREDIRS, options.max_redirects);
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                  static_cast<long>(options.connect_timeout.count()));
  api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStall);
  api.easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                  static_cast<curl_off_t>(options.max_bytes));
  api.easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  api.easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  api.easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
}

std::string CurlReason(const CurlLibrary& api, CURLcode code,
                       const char* error_buffer, const Sink& sink,
                       const FetchOptions& options) {
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return "the document is larger than " +
           std::to_string(options.max_bytes >> 20) + " MB";
  }
  if (code == CURLE_WRITE_ERROR && sink.file.write_error() != 0) {
    return SystemReason("cannot write the document", sink.file.write_error());
  }
  if (sink.stalled) {
    return "the server sent nothing for " +
           std::to_string(options.stall_timeout.count()) + " s";
  }
  return error_buffer[0] != '\0' ? std::string(error_buffer)
                                 : std::string(api.easy_strerror(code));
}

}  // namespace

FetchResult FetchToFile(std::string_view url, const fs::path& destination,
                        const FetchOptions& options) {
  if (url.empty()) return Failure("no address to fetch");
  std::error_code error;
  const fs::file_status existing = fs::symlink_status(destination, error);
  const bool exists = fs::exists(existing);
  if (exists && !fs::is_regular_file(existing)) {
    return Failure(destination.string() + " is not a plain file");
  }
  const mode_t mode =
      exists ? static_cast<mode_t>(existing.permissions() & fs::perms::mask)
             : NewFileMode();

  PartFile part(destination);
  if (!part.is_open()) {
    return Failure(
        SystemReason("cannot write beside " + destination.string(), errno));
  }
  std::string why;
  const CurlLibrary* api = OpenCurlLibrary(&why);
  if (api == nullptr) return Failure("the HTTP client cannot start: " + why);
  const std::unique_ptr<CURL, void (*)(CURL*)> curl(api->easy_init(),
                                                    api->easy_cleanup);
  if (!curl) return Failure("the HTTP client cannot start");
  Sink sink{part, options.max_bytes, options.stall_timeout};
  char error_buffer[CURL_ERROR_SIZE] = "";
  SetOptions(*api, curl.get(), url, sink, options, error_buffer);
  const CURLcode code = api->easy_perform(curl.get());
  long status = 0;
  api->easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    return Failure(CurlReason(*api, code, error_buffer, sink, options), status);
  }
  if (status < 200 || status > 299) {
    return Failure("the server answered HTTP " + std::to_string(status),
                   status);
  }
  if (!part.Install(destination, mode)) {
    return Failure(SystemReason("cannot store " + destination.string(), errno),
                   status);
  }
  return {true, status, {}};
}

}  // namespace vantrel
