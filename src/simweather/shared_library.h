// A shared library opened by absolute path, and the addresses of its
// symbols.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

class SharedLibrary {
 public:
  // Opens the file at `path`, which must be absolute; a relative path would
  // let the loader search elsewhere. Check IsOpen() and Error().
  explicit SharedLibrary(const std::filesystem::path& path);
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&&) = delete;
  SharedLibrary(const SharedLibrary&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  // Why the library could not be opened; empty when it is open.
  const std::string& Error() const { return error_; }

  // The address of the exported symbol, or null when there is none.
  void* Find(const char* name) const;

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace vantrel
