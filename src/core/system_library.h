// A library of the system opened by name when a program first needs it,
// rather than linked and loaded before main() on every start of every
// program.
#pragma once

#include <optional>
#include <string>

namespace vantrel {

// Opens the shared object `soname` (searched for as the dynamic loader
// searches for a linked library) for the life of the process; nullptr when
// it cannot be opened, with the reason in `error`.
void* OpenSystemLibrary(const char* soname, std::string& error);

// The address of the library's symbol `name`, or nullptr.
void* FindSymbol(void* handle, const char* name);

// Sets `function` to the library's symbol `name`; false when there is none,
// with the reason in `error`.
template <typename Function>
bool ResolveSymbol(void* handle, const char* soname, const char* name,
                   Function& function, std::string& error) {
  void* symbol = FindSymbol(handle, name);
  if (symbol == nullptr) {
    error = std::string(soname) + " has no " + name;
    return false;
  }
  function = reinterpret_cast<Function>(symbol);
  return true;
}

// What opening a library gave: the table of its functions a program uses,
// or why there is none. Kept in a function-local static, it is opened once
// for the whole process, thread-safely.
template <typename Functions>
struct OpenedLibrary {
  std::optional<Functions> functions;
  std::string error;

  // The table, or nullptr with the reason in `*reason` (when given).
  const Functions* Get(std::string* reason) const {
    if (!functions) {
      if (reason != nullptr) *reason = error;
      return nullptr;
    }
    return &*functions;
  }
};

// Opens `soname` and fills the table of its functions with
// `fill(resolve, functions, error)`, which calls `resolve(name, function)`
// for each (false when the library has no such symbol) and returns false,
// with the reason in `error`, when the library cannot serve.
template <typename Functions, typename Fill>
OpenedLibrary<Functions> OpenLibrary(const char* soname, Fill fill) {
  OpenedLibrary<Functions> opened;
  void* handle = OpenSystemLibrary(soname, opened.error);
  if (handle == nullptr) return opened;
  const auto resolve = [handle, soname, &opened](const char* name,
                                                 auto& function) {
    return ResolveSymbol(handle, soname, name, function, opened.error);
  };
  Functions functions{};
  if (fill(resolve, functions, opened.error)) opened.functions = functions;
  return opened;
}

}  // namespace vantrel
