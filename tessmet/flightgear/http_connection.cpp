/*
 * Builds libcurl handles whose callbacks write into the caller's memory: the answer into a string,
 * closed connections into a counter. Both must stay alive as long as libcurl may call back. The
 * retry pause is separate state: just the time of the last failure, behind a mutex.
 */
#include "http_connection.h"

#include <unistd.h>

#include <mutex>

namespace vantrel::flightgear {

namespace {

// An answer may come in several pieces, so each is appended; returning less than was given would
// make libcurl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* answer) {
  static_cast<std::string*>(answer)->append(data, size * count);
  return size * count;
}

// libcurl leaves the closing to this callback, so without the close here the socket would leak.
int CloseCounted(void* closed, curl_socket_t socket) {
  ++*static_cast<int*>(closed);
  return close(socket);
}

// libcurl's global set-up, once for the process; libcurl counts it, so a
// program that uses libcurl itself is not disturbed.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

std::string JsonUrl(const HttpServer& server, std::string_view target) {
  return "http://127.0.0.1:" + std::to_string(server.port) + "/json" +
         std::string(target);
}

CurlEasy NewHandle(const HttpServer& server, std::string* answer, int* closed) {
  if (!CurlReady()) return nullptr;
  CurlEasy handle(curl_easy_init());
  if (!handle) return nullptr;
  CURL* h = handle.get();
  const long timeout_ms = static_cast<long>(server.timeout.count());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, answer);
  if (closed != nullptr) {
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, CloseCounted);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, closed);
  }
  return handle;
}

bool RetryPause::Holding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // With a pause of 5 seconds and a failure at 10, this is true at 14 and false at 15.
  return failed_at_ && Clock::now() - *failed_at_ < pause_;
}

void RetryPause::Failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  failed_at_ = Clock::now();
}

void RetryPause::Succeeded() {
  std::lock_guard<std::mutex> lock(mutex_);
  failed_at_.reset();
}

}  // namespace vantrel::flightgear
