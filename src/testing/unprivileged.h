// Runs a piece of a test where folder permissions hold. Root writes into any
// folder whatever its permissions say, and the tests run as root in CI; a
// test of a folder that cannot be written runs its body in a child process
// that, under root, first becomes the unprivileged user nobody. Run as any
// other user, the child keeps that user.
//
// Whatever the body reaches must be readable by that user: a test gives its
// scratch folder mode 0755 (or 0555 for the folder that must not be
// written) before it calls this.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/result.h"

namespace vantrel::testing {

inline constexpr uid_t kUnprivilegedUser = 65534;   // nobody
inline constexpr gid_t kUnprivilegedGroup = 65534;  // nogroup

// What `body` returned in the child, or a failure when the child could not be
// made, could not give up root, or ended without returning (a test then skips
// or fails as it sees fit).
inline Result<std::string> RunUnprivileged(
    const std::function<std::string()>& body) {
  int ends[2];
  if (::pipe(ends) != 0) {
    return Error("no pipe to the child");
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedGroup) != 0 ||
         ::setuid(kUnprivilegedUser) != 0)) {
      ::_exit(2);
    }
    std::string said;
    try {
      said = body();
    } catch (...) {
      ::_exit(3);
    }
    for (size_t at = 0; at < said.size();) {
      const ssize_t n = ::write(ends[1], said.data() + at, said.size() - at);
      if (n <= 0) ::_exit(4);
      at += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  ::close(ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) {
    return Error("the child could not be run");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Error(WIFEXITED(status) && WEXITSTATUS(status) == 2
                     ? "the child could not give up root"
                     : "the child ended without an answer");
  }
  return said;
}

}  // namespace vantrel::testing
