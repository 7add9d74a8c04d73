// An unprivileged user for a test that needs a folder it cannot write.
//
// Root writes into any folder whatever its mode, so a test of "cannot write
// here" proves nothing as root, and CI runs as root. Inside the scope of an
// UnprivilegedUser the process acts as the user nobody (65534): its effective
// user and group change, its supplementary groups are dropped, and with them
// the kernel drops root's powers over files; the end of the scope takes root
// back (the real and saved ids stay root). The test's own scratch folder is
// given to that user first, so the test can still make, change and remove
// what it made. Run by an ordinary user, the scope changes nothing.
//
//   TestFolder folder;
//   const UnprivilegedUser user(folder.path());
//   if (!user.ok()) GTEST_SKIP() << user.why();
//   ... make the folder read-only, check the failure, make it writable ...
//
// Every thread of the process changes identity together (the C library sees
// to that), so nothing else may run meanwhile that needs root: keep the scope
// to the check. A machine where root cannot take another identity (no
// CAP_SETUID, or user 65534 not mapped into its user namespace) makes ok()
// false with the reason.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vantrel::testing {

class UnprivilegedUser {
 public:
  static constexpr uid_t kUser = 65534;
  static constexpr gid_t kGroup = 65534;

  explicit UnprivilegedUser(const std::filesystem::path& scratch) {
    if (::geteuid() != 0 || !GiveAway(scratch)) return;
    const int count = ::getgroups(0, nullptr);
    groups_.resize(static_cast<size_t>(count > 0 ? count : 0));
    if (count < 0 || ::getgroups(count, groups_.data()) < 0) {
      Failed("getgroups");
      return;
    }
    group_ = ::getegid();
    if (::setgroups(0, nullptr) != 0) {
      Failed("setgroups");
      return;
    }
    groups_dropped_ = true;
    if (::setegid(kGroup) != 0) {
      Failed("setegid");
      return;
    }
    group_changed_ = true;
    if (::seteuid(kUser) != 0) {
      Failed("seteuid");
      return;
    }
    user_changed_ = true;
    // The folders above the scratch folder must let the user through.
    if (::faccessat(AT_FDCWD, scratch.c_str(), R_OK | W_OK | X_OK,
                    AT_EACCESS) != 0) {
      why_ = "user " + std::to_string(kUser) + " cannot reach " +
             scratch.string() + " (" + std::strerror(errno) +
             "); give TMPDIR a folder every user may enter";
      Restore();
    }
  }

  ~UnprivilegedUser() { Restore(); }

  UnprivilegedUser(const UnprivilegedUser&) = delete;
  UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

  // False when the test ran as root and could not become the user; why()
  // says what failed.
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }

 private:
  bool GiveAway(const std::filesystem::path& scratch) {
    if (::lchown(scratch.c_str(), kUser, kGroup) != 0) {
      Failed("chown " + scratch.string());
      return false;
    }
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator walk(scratch, error),
         end;
         !error && walk != end; walk.increment(error)) {
      if (::lchown(walk->path().c_str(), kUser, kGroup) != 0) {
        Failed("chown " + walk->path().string());
        return false;
      }
    }
    if (error)
      why_ = "cannot walk " + scratch.string() + ": " + error.message();
    return !error;
  }

  // Notes why, and goes back to root at once.
  void Failed(const std::string& what) {
    why_ = "cannot act as user " + std::to_string(kUser) + ": " + what + ": " +
           std::strerror(errno);
    Restore();
  }

  // Root again, in the order that allows it: the user first, then the
  // groups, which only root may set. A test that cannot get root back must
  // not go on as someone else.
  void Restore() {
    if (user_changed_ && ::seteuid(0) != 0) std::abort();
    user_changed_ = false;
    if (group_changed_ && ::setegid(group_) != 0) std::abort();
    group_changed_ = false;
    if (groups_dropped_ && ::setgroups(groups_.size(), groups_.data()) != 0) {
      std::abort();
    }
    groups_dropped_ = false;
  }

  std::string why_;
  std::vector<gid_t> groups_;
  gid_t group_ = 0;
  bool groups_dropped_ = false;
  bool group_changed_ = false;
  bool user_changed_ = false;
};

}  // namespace vantrel::testing
