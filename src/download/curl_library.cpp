#include "download/curl_library.h"

#include "core/system_library.h"

namespace vantrel {

namespace {

// The shared object of libcurl's current interface (version 4 since 2006);
// the package that provides it is a dependency of the program.
constexpr const char* kCurlSoname = "libcurl.so.4";

using Opened = OpenedLibrary<CurlLibrary>;

Opened Open() {
  Opened opened;
  void* handle = OpenSystemLibrary(kCurlSoname, opened.error);
  if (handle == nullptr) return opened;
  CurlLibrary curl{};
  CURLcode (*global_init)(long) = nullptr;
  std::string& error = opened.error;
  const auto resolve = [handle, &error](const char* name, auto& function) {
    return ResolveSymbol(handle, kCurlSoname, name, function, error);
  };
  if (!resolve("curl_global_init", global_init) ||
      !resolve("curl_easy_init", curl.easy_init) ||
      !resolve("curl_easy_setopt", curl.easy_setopt) ||
      !resolve("curl_easy_perform", curl.easy_perform) ||
      !resolve("curl_easy_getinfo", curl.easy_getinfo) ||
      !resolve("curl_easy_cleanup", curl.easy_cleanup) ||
      !resolve("curl_easy_strerror", curl.easy_strerror)) {
    return opened;
  }
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT);
      code != CURLE_OK) {
    opened.error =
        std::string("libcurl cannot start: ") + curl.easy_strerror(code);
    return opened;
  }
  opened.functions = curl;
  return opened;
}

}  // namespace

const CurlLibrary* OpenCurlLibrary(std::string* error) {
  static const Opened opened = Open();
  return opened.Get(error);
}

}  // namespace vantrel
