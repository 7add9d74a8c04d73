#include "download/curl_library.h"

#include <dlfcn.h>

#include <optional>

namespace vantrel {

namespace {

// The shared object of libcurl's current interface (version 4 since 2006);
// the package that provides it is a dependency of the program.
constexpr const char* kCurlSoname = "libcurl.so.4";

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function,
             std::string& error) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    error = kCurlSoname + std::string(" has no ") + name;
    return false;
  }
  function = reinterpret_cast<Function>(symbol);
  return true;
}

struct Opened {
  std::optional<CurlLibrary> library;
  std::string error;
};

Opened Open() {
  Opened opened;
  // Never closed: libcurl keeps global state for the life of the process.
  void* handle = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    opened.error = reason ? reason : "cannot open " + std::string(kCurlSoname);
    return opened;
  }
  CurlLibrary curl{};
  CURLcode (*global_init)(long) = nullptr;
  std::string& error = opened.error;
  if (!Resolve(handle, "curl_global_init", global_init, error) ||
      !Resolve(handle, "curl_easy_init", curl.easy_init, error) ||
      !Resolve(handle, "curl_easy_setopt", curl.easy_setopt, error) ||
      !Resolve(handle, "curl_easy_perform", curl.easy_perform, error) ||
      !Resolve(handle, "curl_easy_getinfo", curl.easy_getinfo, error) ||
      !Resolve(handle, "curl_easy_cleanup", curl.easy_cleanup, error) ||
      !Resolve(handle, "curl_easy_strerror", curl.easy_strerror, error)) {
    return opened;
  }
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT);
      code != CURLE_OK) {
    opened.error =
        std::string("libcurl cannot start: ") + curl.easy_strerror(code);
    return opened;
  }
  opened.library = curl;
  return opened;
}

}  // namespace

const CurlLibrary* OpenCurlLibrary(std::string* error) {
  // A function-local static is initialised once, thread-safely.
  static const Opened opened = Open();
  if (!opened.library) {
    if (error != nullptr) *error = opened.error;
    return nullptr;
  }
  return &*opened.library;
}

}  // namespace vantrel
