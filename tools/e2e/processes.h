// The processes of the end-to-end run: a private X server that picks its own
// free display, and the programs under test started with their output in a
// file, each ended by the driver that started it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::e2e {

class Child {
 public:
  Child() = default;
  // Starts `program` in `folder` with the driver's environment plus `env`;
  // its standard output and error go to `output`. Throws when it cannot.
  Child(const std::filesystem::path& program,
        const std::vector<std::string>& args,
        const std::map<std::string, std::string>& env,
        const std::filesystem::path& folder,
        const std::filesystem::path& output);
  ~Child();
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;

  bool running();
  pid_t pid() const { return pid_; }
  // The exit status once the process has ended within `patience`; nothing
  // while it still runs. A process ended by a signal gives 128 + signal.
  std::optional<int> WaitExit(std::chrono::milliseconds patience);
  void Terminate();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Xvfb on a display it chose itself (-displayfd), so two runs on one machine
// never meet.
class PrivateXServer {
 public:
  // Throws when Xvfb is missing or does not come up.
  explicit PrivateXServer(const std::filesystem::path& log);
  const std::string& display() const { return display_; }

 private:
  Child server_;
  std::string display_;
};

// Runs a program to its end and returns its standard output (its error
// output is dropped); throws when it fails.
std::string RunAndRead(const std::filesystem::path& program,
                       const std::vector<std::string>& args);

}  // namespace vantrel::e2e
