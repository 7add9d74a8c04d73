// A shared library opened when a program first needs it, rather than linked
// and loaded before main() on every start of every program, and the
// addresses of its symbols.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/result.h"

namespace vantrel {

class SharedLibrary {
 public:
  // The library `soname`, searched for as the dynamic loader searches for a
  // linked library.
  static SharedLibrary OfSystem(const char* soname);
  // The file at `path`, which must be absolute: a relative path would let
  // the loader search elsewhere.
  static SharedLibrary AtPath(const std::filesystem::path& path);

  // Closes the library, unless it is kept loaded.
  ~SharedLibrary();
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&&) = delete;
  SharedLibrary(const SharedLibrary&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  // Why the library could not be opened; empty when it is open.
  const std::string& Error() const { return error_; }

  // The address of the exported symbol, or null when there is none.
  void* Find(const char* name) const;

  // Sets `function` to the symbol `name`, or fails when there is none.
  template <typename Function>
  Result<void> Resolve(const char* name, Function& function) const {
    void* symbol = Find(name);
    if (symbol == nullptr) return vantrel::Error(name_ + " has no " + name);
    function = reinterpret_cast<Function>(symbol);
    return {};
  }

  // Leaves the library loaded until the process ends, also after this object
  // is gone: a library may keep global state until then.
  void KeepLoaded() { keep_loaded_ = true; }

 private:
  explicit SharedLibrary(std::string name) : name_(std::move(name)) {}
  // Opens name_; `no_reason` is the error when the loader gives none.
  void Open(const std::string& no_reason);

  std::string name_;  // as it was asked for, for the messages
  void* handle_ = nullptr;
  std::string error_;
  bool keep_loaded_ = false;
};

// What opening a library gave: the table of its functions a program uses,
// or why there is none. Kept in a function-local static, it is opened once
// for the whole process, thread-safely.
template <typename Functions>
struct OpenedLibrary {
  std::optional<Functions> functions;
  std::string error;

  // The table, or why there is none.
  Result<const Functions*> Get() const {
    if (!functions) return Error(error);
    return &*functions;
  }
};

// Opens the system library `soname` for the life of the process and fills
// the table of its functions with `fill(resolve, functions, error)`, which
// calls `resolve(name, function)` for each (false when the library has no
// such symbol) and returns false, with the reason in `error`, when the
// library cannot serve.
template <typename Functions, typename Fill>
OpenedLibrary<Functions> OpenLibrary(const char* soname, Fill fill) {
  OpenedLibrary<Functions> opened;
  SharedLibrary library = SharedLibrary::OfSystem(soname);
  if (!library.IsOpen()) {
    opened.error = library.Error();
    return opened;
  }
  library.KeepLoaded();
  const auto resolve = [&library, &opened](const char* name, auto& function) {
    const Result<void> found = library.Resolve(name, function);
    if (!found.ok()) opened.error = found.error();
    return found.ok();
  };
  Functions functions{};
  if (fill(resolve, functions, opened.error)) opened.functions = functions;
  return opened;
}

}  // namespace vantrel
