#include "simweather/shared_library.h"

#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vantrel {

#if defined(_WIN32)

SharedLibrary::SharedLibrary(const std::filesystem::path& path) {
  if (!path.is_absolute()) {
    error_ = path.string() + ": not an absolute path";
    return;
  }
  // With an absolute path and this flag the loader takes exactly that file
  // and resolves its own dependencies beside it.
  handle_ =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (handle_ == nullptr) {
    error_ = path.string() + ": cannot be loaded (error " +
             std::to_string(GetLastError()) + ")";
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::Find(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

SharedLibrary::SharedLibrary(const std::filesystem::path& path) {
  if (!path.is_absolute()) {
    error_ = path.string() + ": not an absolute path";
    return;
  }
  // A name with a slash is opened as that file, never searched for.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : path.string() + ": cannot be loaded";
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::Find(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}

#endif

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      error_(std::move(other.error_)) {}

}  // namespace vantrel
