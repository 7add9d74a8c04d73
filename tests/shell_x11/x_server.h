// A private X server (Xvfb) for the tests that need real X11 windows. It is
// started with -displayfd, so the server picks a free display itself and
// two test runs on one machine never fight over one. Without Xvfb installed
// the tests skip.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace vantrel::testing {

class XServer final : public ::testing::Environment {
 public:
  static bool available() { return display_ >= 0; }
  static std::string display() { return ":" + std::to_string(display_); }

  void SetUp() override {
    const std::string xvfb = Find("Xvfb");
    if (xvfb.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
            "1024x768x24", "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display_ = std::stoi(number);
    setenv("DISPLAY", display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "shell_x11_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }

  void TearDown() override {
    app_.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  static std::string Find(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
      const std::filesystem::path candidate =
          std::filesystem::path(folder) / program;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
  }

  static inline int display_ = -1;
  pid_t pid_ = -1;
  std::unique_ptr<QApplication> app_;
};

}  // namespace vantrel::testing
