#include "core/system_library.h"

#include <dlfcn.h>

namespace vantrel {

void* OpenSystemLibrary(const char* soname, std::string& error) {
  // Never closed: a library may keep global state until the process ends.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot open " + std::string(soname);
  }
  return handle;
}

void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }

}  // namespace vantrel
