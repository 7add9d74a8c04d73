#include "ingest/fix_line_endings.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/text_lines.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadFile(const fs::path& path) {
  return ReadWholeFile(path).value_or("(missing)");
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// The names in a folder, so that a test sees any scratch file left behind.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Gives `path` an old modification time, so that any write shows.
void MakeOld(const fs::path& path) {
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
}

struct LineEndCase {
  const char* name;
  std::string before;
  std::string after;
};

void PrintTo(const LineEndCase& c, std::ostream* out) { *out << c.name; }

class FixLineEndingsTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(FixLineEndingsTest, RewritesOnlyWhatNeedsIt) {
  const TestFolder folder;
  const fs::path file = folder / "in.txt";
  WriteFile(file, GetParam().before);
  MakeOld(file);
  const struct stat before = StatOf(file);

  EXPECT_EQ(FixLineEndings(file), GetParam().after);
  EXPECT_EQ(ReadFile(file), GetParam().after);
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"in.txt"})
      << "no scratch file is left";
  const struct stat after = StatOf(file);
  if (GetParam().before == GetParam().after) {
    EXPECT_EQ(after.st_ino, before.st_ino) << "a file that needs no repair";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec)
        << "is not even touched";
  } else {
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced whole, by a rename";
  }
}

std::string TenCrLfLinesWithCommas() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "KATL, 161152Z\r\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixLineEndingsTest,
    ::testing::Values(
        LineEndCase{"Lf", "A 1\nB 2\n", "A 1\r\nB 2\r\n"},
        LineEndCase{"LfWithoutFinalLf", "A 1\nB 2", "A 1\r\nB 2\r\n"},
        LineEndCase{"ShortCrLf", "A 1\r\nB 2\r\n", "A 1\r\nB 2\r\n"},
        LineEndCase{"ShortCr", "A 1\rB 2\r", "A 1\r\nB 2\r\n"},
        LineEndCase{"Empty", "", ""},
        LineEndCase{"Commas", "A,  B, C,D\n", "A BCD\r\n"},
        LineEndCase{"ShortCrLfWithCommas", "A, B\r\n", "AB\r\n"},
        LineEndCase{"TenCrLfLines", TenCrLfLinesWithCommas(),
                    TenCrLfLinesWithCommas()}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) {
      return info.param.name;
    });

TEST(FixLineEndingsFileTest, AFileThatCannotBeReadThrows) {
  const TestFolder folder;
  EXPECT_THROW(FixLineEndings(folder / "missing.txt"), std::runtime_error);
  EXPECT_TRUE(Names(folder.path()).empty());
}

TEST(FixLineEndingsFileTest, ALinkIsFollowedAndStaysALink) {
  const TestFolder folder;
  fs::create_directory(folder / "feed");
  const fs::path target = folder / "feed" / "metar.txt";
  WriteFile(target, "A 1\nB 2\n");
  const fs::path link = folder / "latest.txt";
  fs::create_symlink("feed/metar.txt", link);

  EXPECT_EQ(FixLineEndings(link), "A 1\r\nB 2\r\n");
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "feed/metar.txt");
  EXPECT_EQ(ReadFile(target), "A 1\r\nB 2\r\n") << "the file named is fixed";
  EXPECT_EQ(Names(folder.path()),
            (std::set<std::string>{"feed", "latest.txt"}));
  EXPECT_EQ(Names(folder / "feed"), std::set<std::string>{"metar.txt"});
}

// Run as root, the copy also gets the owner and group of another user's file.
TEST(FixLineEndingsFileTest, TheCopyKeepsTheOwnerAndPermissions) {
  const TestFolder folder;
  const fs::path file = folder / "theirs.txt";
  WriteFile(file, "A 1\n");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  const struct stat before = StatOf(file);

  EXPECT_EQ(FixLineEndings(file), "A 1\r\n");
  EXPECT_EQ(ReadFile(file), "A 1\r\n");
  const struct stat after = StatOf(file);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

// Renaming a copy over one name would leave the other name on the old text,
// so a file with two names keeps its inode and text and is loaded converted.
TEST(FixLineEndingsFileTest, APrivateFileWithASecondNameIsLeftWhole) {
  const TestFolder folder;
  const fs::path file = folder / "private.txt";
  WriteFile(file, "A 1\nB 2\n");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  fs::create_hard_link(file, folder / "second.txt");
  MakeOld(file);
  const struct stat before = StatOf(file);

  EXPECT_EQ(FixLineEndings(file), "A 1\r\nB 2\r\n");
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(ReadFile(file), "A 1\nB 2\n");
  EXPECT_EQ(Names(folder.path()),
            (std::set<std::string>{"private.txt", "second.txt"}));
}

TEST(FixLineEndingsFileTest, AFileOnAnotherFileSystemIsFixedInItsOwnFolder) {
  const TestFolder folder(fs::path("/dev/shm"));
  const fs::path file = folder / "metar.txt";
  WriteFile(file, "A 1\nB 2");
  EXPECT_EQ(FixLineEndings(file), "A 1\r\nB 2\r\n");
  EXPECT_EQ(ReadFile(file), "A 1\r\nB 2\r\n");
  EXPECT_EQ(Names(folder.path()), std::set<std::string>{"metar.txt"});
}

// What is not a file is refused before anything is read or written: a pipe
// without a writer must not block, a device must keep its place.
TEST(FixLineEndingsFileTest, WhatIsNotAFileIsRefused) {
  const TestFolder folder;
  const fs::path pipe = folder / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  fs::create_directory(folder / "folder.txt");
  fs::create_symlink("/dev/null", folder / "null-link.txt");
  const struct stat null_before = StatOf("/dev/null");

  struct Refusal {
    fs::path path;
    const char* kind;
  };
  for (const Refusal& refusal :
       {Refusal{"/dev/null", "a device"}, Refusal{pipe, "a pipe"},
        Refusal{folder / "folder.txt", "a folder"},
        Refusal{folder / "null-link.txt", "a device"}}) {
    try {
      FixLineEndings(refusal.path);
      ADD_FAILURE() << refusal.path << " was not refused";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(refusal.kind), std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find(refusal.path.string()),
                std::string::npos)
          << error.what();
    }
  }
  const struct stat null_after = StatOf("/dev/null");
  EXPECT_TRUE(S_ISCHR(null_after.st_mode));
  EXPECT_EQ(null_after.st_ino, null_before.st_ino);
  EXPECT_TRUE(S_ISFIFO(StatOf(pipe).st_mode));
  EXPECT_TRUE(fs::is_symlink(folder / "null-link.txt"));
  EXPECT_EQ(Names(folder.path()),
            (std::set<std::string>{"pipe.txt", "folder.txt", "null-link.txt"}));
}

// Lines of LF-ended reports that tell which file they came from.
std::string ReportsOf(char name, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += std::string(4, name) + " " + std::to_string(i) +
            "Z 31015KT 10SM CLR 08/M04 A3012\n";
  }
  return text;
}

TEST(FixLineEndingsFileTest, TwoRepairsAtOnceKeepTheirOwnTexts) {
  const TestFolder folder;
  constexpr int kLines = 60000;  // about 3 MB each
  const std::string a_text = ReportsOf('A', kLines);
  const std::string b_text = ReportsOf('B', kLines);
  for (int round = 0; round < 3; ++round) {
    WriteFile(folder / "a.txt", a_text);
    WriteFile(folder / "b.txt", b_text);
    std::string a_loaded, b_loaded;
    std::thread a([&] { a_loaded = FixLineEndings(folder / "a.txt"); });
    std::thread b([&] { b_loaded = FixLineEndings(folder / "b.txt"); });
    a.join();
    b.join();
    EXPECT_EQ(a_loaded, ReadFile(folder / "a.txt"));
    EXPECT_EQ(b_loaded, ReadFile(folder / "b.txt"));
    EXPECT_EQ(SplitLines(a_loaded, LineEnds::kCrOrCrLf).size(),
              static_cast<size_t>(kLines));
    EXPECT_EQ(a_loaded.find("BBBB"), std::string::npos);
    EXPECT_EQ(b_loaded.find("AAAA"), std::string::npos);
    EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"a.txt", "b.txt"}));
  }
}

// Runs FixLineEndings in a child process, as an unprivileged user when the
// test runs as root (root may write where the folder forbids it), and tells
// whether it returned `expected`.
bool RepairsAsAnotherUser(const fs::path& file, const std::string& expected) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 ||
                             ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(2);
    }
    try {
      ::_exit(FixLineEndings(file) == expected ? 0 : 1);
    } catch (...) {
      ::_exit(3);
    }
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct UnwritableCase {
  const char* name;
  mode_t folder_mode;
  bool root_only;  // the file belongs to another user
};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class UnwritableFolderTest : public ::testing::TestWithParam<UnwritableCase> {};

// A file that cannot be replaced is loaded converted and left as it was.
TEST_P(UnwritableFolderTest, TheFileIsLoadedConvertedAndLeftAsItWas) {
  if (GetParam().root_only && ::geteuid() != 0) {
    GTEST_SKIP() << "needs a file of another user";
  }
  const TestFolder top;
  ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
  const fs::path folder = top / "weather";
  fs::create_directory(folder);
  const fs::path file = folder / "metar.txt";
  WriteFile(file, "A 1\nB 2\n");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  MakeOld(file);
  ASSERT_EQ(::chmod(folder.c_str(), GetParam().folder_mode), 0);
  // So that the scratch folder can go, however the test ends.
  const struct Writable {
    fs::path folder;
    ~Writable() { ::chmod(folder.c_str(), 0755); }
  } writable{folder};
  const struct stat before = StatOf(file);

  EXPECT_TRUE(RepairsAsAnotherUser(file, "A 1\r\nB 2\r\n"));
  const struct stat after = StatOf(file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(ReadFile(file), "A 1\nB 2\n");
  EXPECT_EQ(Names(folder), std::set<std::string>{"metar.txt"})
      << "no scratch file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableFolderTest,
    ::testing::Values(
        // No scratch file can be made beside the file.
        UnwritableCase{"ReadOnlyFolder", 0555, false},
        // A scratch file can be made in a shared folder, but it cannot be
        // given the owner of another user's file, and is removed again.
        UnwritableCase{"StickyFolderOfAnotherOwner", 01777, true}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) {
      return info.param.name;
    });

}  // namespace
}  // namespace vantrel
