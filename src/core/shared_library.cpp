/*
 * Wraps dlopen, dlsym and dlclose in an object that owns one handle. A failed open throws nothing:
 * it leaves a null handle and a reason in error_.
 */
#include "core/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace vantrel {

SharedLibrary SharedLibrary::OfSystem(const char* soname) {
  SharedLibrary library(soname);
  library.Open("cannot open " + library.name_);
  return library;
}

SharedLibrary SharedLibrary::AtPath(const std::filesystem::path& path) {
  SharedLibrary library(path.string());
  if (!path.is_absolute()) {
    library.error_ = library.name_ + ": not an absolute path";
  } else {
    // A name with a slash is opened as that file, never searched for.
    library.Open(library.name_ + ": cannot be loaded");
  }
  return library;
}

void SharedLibrary::Open(const std::string& no_reason) {
  handle_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror's text belongs to the loader and may be overwritten by a later call, so error_ keeps
    // a copy.
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : no_reason;
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr && !keep_loaded_) dlclose(handle_);
}

// The source's handle becomes null, so its destructor closes nothing.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : name_(std::move(other.name_)),
      handle_(std::exchange(other.handle_, nullptr)),
      error_(std::move(other.error_)),
      keep_loaded_(other.keep_loaded_) {}

void* SharedLibrary::Find(const char* name) const {
  // On Linux a null handle means RTLD_DEFAULT: dlsym would search the whole process.
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace vantrel
