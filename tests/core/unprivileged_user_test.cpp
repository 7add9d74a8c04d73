#include "testing/unprivileged_user.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "testing/test_folder.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<gid_t> Groups() {
  std::vector<gid_t> groups(static_cast<size_t>(::getgroups(0, nullptr)));
  ::getgroups(static_cast<int>(groups.size()), groups.data());
  return groups;
}

// Inside the scope a read-only folder refuses a new file, whoever runs the
// test, while the test's own scratch folder still takes one; afterwards the
// process is who it was.
TEST(UnprivilegedUserTest, AReadOnlyFolderRefusesAndTheIdentityComesBack) {
  const TestFolder folder;
  fs::create_directory(folder / "ro");
  const uid_t user = ::geteuid();
  const gid_t group = ::getegid();
  const std::vector<gid_t> groups = Groups();
  {
    const UnprivilegedUser unprivileged(folder.path());
    if (!unprivileged.ok()) GTEST_SKIP() << unprivileged.why();
    ASSERT_EQ(::chmod((folder / "ro").c_str(), 0555), 0);
    EXPECT_FALSE(std::ofstream(folder / "ro" / "new.txt"));
    EXPECT_TRUE(std::ofstream(folder / "mine.txt"));
    ASSERT_EQ(::chmod((folder / "ro").c_str(), 0755), 0);
  }
  EXPECT_EQ(::geteuid(), user);
  EXPECT_EQ(::getegid(), group);
  EXPECT_EQ(Groups(), groups);
  EXPECT_FALSE(fs::exists(folder / "ro" / "new.txt"));
}

}  // namespace
}  // namespace vantrel::testing
