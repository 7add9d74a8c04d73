/*
 * Looks up libcurl's functions by name at run time, fills a CurlLibrary table with them and then
 * runs libcurl's global initialisation. OpenCurlLibrary passes kFill to OpenLibrary and keeps the
 * outcome in a static, so a failed opening is kept too: later calls report the same error and make
 * no new attempt.
 */
#include "download/curl_library.h"

#include "core/shared_library.h"

namespace vantrel {

namespace {

// The shared object of libcurl's current interface (version 4 since 2006);
// the package that provides it is a dependency of the program.
constexpr const char* kCurlSoname = "libcurl.so.4";

// Finds the entry points and starts libcurl.
constexpr auto kFill = [](const auto& resolve, CurlLibrary& curl,
                          std::string& error) {
  // Kept out of the CurlLibrary table because it is called once, here, and never by the fetch.
  CURLcode (*global_init)(long) = nullptr;
  if (!resolve("curl_global_init", global_init) ||
      !resolve("curl_easy_init", curl.easy_init) ||
      !resolve("curl_easy_setopt", curl.easy_setopt) ||
      !resolve("curl_easy_getinfo", curl.easy_getinfo) ||
      !resolve("curl_easy_cleanup", curl.easy_cleanup) ||
      !resolve("curl_easy_strerror", curl.easy_strerror) ||
      !resolve("curl_multi_init", curl.multi_init) ||
      !resolve("curl_multi_add_handle", curl.multi_add_handle) ||
      !resolve("curl_multi_remove_handle", curl.multi_remove_handle) ||
      !resolve("curl_multi_perform", curl.multi_perform) ||
      !resolve("curl_multi_poll", curl.multi_poll) ||
      !resolve("curl_multi_info_read", curl.multi_info_read) ||
      !resolve("curl_multi_cleanup", curl.multi_cleanup) ||
      !resolve("curl_multi_strerror", curl.multi_strerror)) {
    return false;
  }
  // Comes after the lookups because the failure message needs curl.easy_strerror, and before the
  // table is handed out because libcurl wants its global setup done before other calls.
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT);
      code != CURLE_OK) {
    error = std::string("libcurl cannot start: ") + curl.easy_strerror(code);
    return false;
  }
  return true;
};

}  // namespace

Result<const CurlLibrary*> OpenCurlLibrary() {
  static const OpenedLibrary<CurlLibrary> opened =
      OpenLibrary<CurlLibrary>(kCurlSoname, kFill);
  return opened.Get();
}

}  // namespace vantrel
