/*
 * Checks how a file is replaced by way of a scratch file beside it: Open makes the scratch file,
 * Write fills it, and a commit puts it in the target's place. One table runs the options against
 * whatever may already be at the target, comparing content, mode, links and the folder's names.
 * The other tests cover scratch files that are never committed, closed early or refused, and the
 * Result type that carries the outcomes.
 */
#include "core/file_replacement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/text_lines.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The stream is a temporary, closed at the end of its statement, so the bytes are written before
// the mode is set. Setting the mode explicitly keeps the umask from changing it.
void Write(const fs::path& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  fs::permissions(path, static_cast<fs::perms>(mode));
}

// stat follows links, so for a link this is the mode of the file it names. The mask drops the file
// type and keeps the permission bits.
mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Sorted, because a directory is listed in no particular order and the lists are compared element
// by element.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The umask can only be read by setting another one, so the old mask is put back at once. With a
// mask of 022 a new file gets 0666 without those bits, 0644.
mode_t UmaskNewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// What is in the target's place before the replacement.
enum class Before {
  kNothing,
  kFile,
  kLinkToFile,
  kLinkToNothing,
  kFolder,
  kPipe
};

struct Case {
  const char* what;
  Before before;
  ReplacementOptions options;
  // Chooses CommitIfAbsent in place of Commit.
  bool only_if_absent;
  // The outcome: an error containing `refused`, or `placed` and the
  // content and mode of the file the target names.
  const char* refused;
  // Can be false without an error: CommitIfAbsent reports a target that is already there as a
  // plain false.
  bool placed;
  // Null where no regular file is expected: a folder, a pipe, or a link that still names nothing.
  const char* content;
  std::optional<mode_t> mode;  // nothing: a new file's by the umask
};

// new_file_mode counts only when there is no file to replace, while fixed_mode counts in both
// cases.
ReplacementOptions Options(LinkAtTarget links,
                           std::optional<mode_t> new_file_mode = {},
                           std::optional<mode_t> fixed_mode = {}) {
  ReplacementOptions options;
  options.links = links;
  options.new_file_mode = new_file_mode;
  options.fixed_mode = fixed_mode;
  return options;
}

constexpr LinkAtTarget kRefuse = LinkAtTarget::kRefuse;
constexpr LinkAtTarget kFollow = LinkAtTarget::kReplaceFileItNames;

// The modes are chosen to differ, 0640 for the old file, 0604 for a new one and 0600 for the fixed
// one, so the result tells which rule was applied.
TEST(FileReplacementTest, EachCallersOptions) {
  const Case cases[] = {
      {"a new file takes the umask's mode", Before::kNothing, Options(kRefuse),
       false, nullptr, true, "new", std::nullopt},
      {"a new file takes the given mode", Before::kNothing,
       Options(kRefuse, 0604), false, nullptr, true, "new", 0604},
      {"a replaced file keeps its mode", Before::kFile, Options(kRefuse, 0604),
       false, nullptr, true, "new", 0640},
      {"a fixed mode wins over the old one", Before::kFile,
       Options(kRefuse, std::nullopt, 0600), false, nullptr, true, "new", 0600},
      {"a link is refused", Before::kLinkToFile, Options(kRefuse), false,
       "is not a plain file", false, "old", 0640},
      {"a link's file is replaced, the link stays", Before::kLinkToFile,
       Options(kFollow), false, nullptr, true, "new", 0640},
      {"a dangling link's file is made", Before::kLinkToNothing,
       Options(kFollow, 0644), false, nullptr, true, "new", 0644},
      {"a dangling link is refused", Before::kLinkToNothing, Options(kRefuse),
       false, "is not a plain file", false, nullptr, std::nullopt},
      {"a folder is never replaced", Before::kFolder, Options(kFollow), false,
       "is not a plain file", false, nullptr, std::nullopt},
      {"a pipe is never replaced", Before::kPipe, Options(kRefuse), false,
       "is not a plain file", false, nullptr, std::nullopt},
      {"placed where nothing is", Before::kNothing, Options(kRefuse, 0604),
       true, nullptr, true, "new", 0604},
      {"a file that is there stays", Before::kFile, Options(kRefuse, 0604),
       true, nullptr, false, "old", 0640},
      {"a link that is there stays", Before::kLinkToNothing,
       Options(kRefuse, 0604), true, nullptr, false, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::TestFolder folder;
    const fs::path target = folder / "wpt.lst";
    // The links hold just the name "named.lst", which is resolved from the link's own folder and
    // so leads here.
    const fs::path named = folder / "named.lst";  // what a link names
    switch (c.before) {
      case Before::kNothing:
        break;
      case Before::kFile:
        Write(target, "old", 0640);
        break;
      case Before::kLinkToFile:
        Write(named, "old", 0640);
        fs::create_symlink("named.lst", target);
        break;
      case Before::kLinkToNothing:
        fs::create_symlink("named.lst", target);
        break;
      case Before::kFolder:
        fs::create_directory(target);
        break;
      case Before::kPipe:
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        break;
    }
    // Listed before Open, so the scratch file is not among these names.
    const std::vector<std::string> names_before = Names(folder.path());

    std::string error;
    bool placed = false;
    {
      // The block ends the replacement's life before the checks, so that its scratch file should
      // be gone by then. Open must succeed even in the refused cases, since the refusal comes from
      // the commit.
      Result<FileReplacement> file = FileReplacement::Open(target, c.options);
      ASSERT_TRUE(file.ok()) << file.error();
      ASSERT_TRUE(file.value().Write("new").ok());
      if (c.only_if_absent) {
        const Result<bool> done = file.value().CommitIfAbsent();
        // The value is read only after ok(), because a failure holds none.
        placed = done.ok() && done.value();
        error = done.error();
      } else {
        const Result<void> done = file.value().Commit();
        placed = done.ok();
        error = done.error();
      }
    }

    if (c.refused != nullptr) {
      EXPECT_THAT(error, HasSubstr(c.refused));
    } else {
      EXPECT_THAT(error, IsEmpty());
    }
    EXPECT_EQ(placed, c.placed);
    const bool link_before =
        c.before == Before::kLinkToFile || c.before == Before::kLinkToNothing;
    // This holds for a followed link as well: the file it names is replaced, never the link
    // itself.
    EXPECT_EQ(fs::is_symlink(target), link_before) << "a link stays a link";
    // For a link, content and mode are checked at the file it names, which shows that a refused
    // commit left the old file as it was.
    const fs::path holder = link_before ? named : target;
    if (c.content == nullptr) {
      EXPECT_FALSE(fs::is_regular_file(holder));
    } else {
      EXPECT_EQ(ReadWholeFile(holder).value_or("(unreadable)"), c.content);
      EXPECT_EQ(ModeOf(holder), c.mode.value_or(UmaskNewFileMode()));
    }
    // Nothing is left of the scratch file.
    std::vector<std::string> expected = names_before;
    // A file made where none was adds one name, which for a dangling link is named.lst. A replaced
    // file is already in the list.
    if (c.content != nullptr &&
        std::find(expected.begin(), expected.end(),
                  holder.filename().string()) == expected.end()) {
      expected.push_back(holder.filename().string());
    }
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> names_after = Names(folder.path());
    EXPECT_EQ(names_after, expected);
  }
}

// Two replacements of the same target are open at once, so their scratch files must not share a
// name. Neither is committed, and the target keeps its content.
TEST(FileReplacementTest, ScratchFilesAreUniqueOwnerOnlyAndRemovedUncommitted) {
  const testing::TestFolder folder;
  const fs::path target = folder / "tolm.txt";
  Write(target, "old", 0644);
  {
    Result<FileReplacement> one = FileReplacement::Open(target);
    Result<FileReplacement> two = FileReplacement::Open(target);
    ASSERT_TRUE(one.ok() && two.ok());
    const fs::path& scratch = one.value().scratch();
    EXPECT_NE(scratch, two.value().scratch());
    EXPECT_EQ(scratch.parent_path(), folder.path());
    EXPECT_TRUE(IsScratchFileName("tolm.txt", scratch.filename().string()))
        << scratch;
    // The target has 0644, so the scratch file does not take over its mode while it is being
    // written.
    EXPECT_EQ(ModeOf(scratch), 0600u);
    ASSERT_TRUE(one.value().Write("half").ok());
  }
  // Both scratch files went when the block ended, the half-written one included.
  EXPECT_THAT(Names(folder.path()), ElementsAre("tolm.txt"));
  EXPECT_EQ(ReadWholeFile(target).value_or("(unreadable)"), "old");
}

// A closed scratch file is taken as it is at its path: a database writes it
// anew by its name. A link put in its place is not followed.
TEST(FileReplacementTest, AClosedScratchFileIsCommittedAsItIsAtItsPath) {
  const testing::TestFolder folder;
  const fs::path target = folder / "tolmdb.mdb";
  Result<FileReplacement> file = FileReplacement::Open(target);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file.value().Close().ok());
  // Closing ends writing through the object, but the file stays at its path and can still be
  // committed.
  EXPECT_FALSE(file.value().Write("late").ok());
  Write(file.value().scratch(), "rewritten", 0600);
  ASSERT_TRUE(file.value().Commit().ok());
  EXPECT_EQ(ReadWholeFile(target).value_or("(unreadable)"), "rewritten");
  // The scratch file was written with 0600, yet the target gets a new file's mode: the commit sets
  // it.
  EXPECT_EQ(ModeOf(target), UmaskNewFileMode());

  Result<FileReplacement> linked = FileReplacement::Open(target);
  ASSERT_TRUE(linked.ok());
  ASSERT_TRUE(linked.value().Close().ok());
  // The path is copied before the file is removed, as the link must be put at exactly this place.
  const fs::path scratch = linked.value().scratch();
  fs::remove(scratch);
  Write(folder / "elsewhere", "not ours", 0644);
  fs::create_symlink("elsewhere", scratch);
  // The commit has to fail here and leave the target with the content of the first replacement.
  EXPECT_FALSE(linked.value().Commit().ok());
  EXPECT_EQ(ReadWholeFile(target).value_or("(unreadable)"), "rewritten");
}

// The scratch file is made in the target's own folder, so a missing folder shows up in Open,
// before anything is written.
TEST(FileReplacementTest, AFolderThatIsNotThereFailsAtOnce) {
  const testing::TestFolder folder;
  const Result<FileReplacement> file =
      FileReplacement::Open(folder / "missing" / "x.txt");
  ASSERT_FALSE(file.ok());
  EXPECT_THAT(file.error(), HasSubstr("No such file or directory"));
}

// A scratch name is the target's name, a dot and exactly six letters or digits. Five, seven or a
// hyphen among them do not count, nor does a leading dot or another file's name.
TEST(FileReplacementTest, NamesOfScratchFiles) {
  for (const char* yes : {"wpt.lst.aB3dE9", "wpt.lst.000000"}) {
    EXPECT_TRUE(IsScratchFileName("wpt.lst", yes)) << yes;
  }
  for (const char* no : {"wpt.lst", "wpt.lst.", "wpt.lst.aB3dE",
                         ".wpt.lst.aB3dE9", "wpt.lst.aB3dE9x", "wpt.lst.aB-dE9",
                         "wpt.lstXaB3dE9", "codes.bin.aB3dE9"}) {
    EXPECT_FALSE(IsScratchFileName("wpt.lst", no)) << no;
  }
}

// Value and failure carry the same text, so only the Error wrapper tells them apart. A success has
// an empty error(), which the table test above relies on when it reads the error without asking
// ok() first.
TEST(ResultTest, TellsAValueFromAFailure) {
  const Result<std::string> value = std::string("text");
  const Result<std::string> failure = Error("text");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), "text");
  EXPECT_EQ(value.error(), "");
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(failure.error(), "text");

  const Result<void> done;
  const Result<void> failed = Error("why");
  EXPECT_TRUE(done.ok());
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "why");
}

}  // namespace
}  // namespace vantrel
