// The folder a Tessmet library was loaded from, which is the program's
// folder: where it finds its settings and the files it shares with its
// simulator. Every library that includes this gets its own hidden copy, so
// the address looked up is always inside the library asking.
#pragma once

#include <dlfcn.h>

#include <filesystem>

namespace vantrel::tessmet_library {

inline std::filesystem::path LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace vantrel::tessmet_library
