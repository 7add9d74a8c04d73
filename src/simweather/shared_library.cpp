/*
 * Owns one dlopen handle from construction to destruction. Addresses from Find are valid only
 * while this object, or the one it was moved into, is alive.
 */
#include "simweather/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace vantrel {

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

// The source is left with a null handle, so the library is closed once.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      error_(std::move(other.error_)) {}

}  // namespace vantrel
