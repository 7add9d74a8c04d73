/*
 * Checks how a user gets a writable copy of an installed program folder. The fixture builds an
 * installed tree and names a user folder in a scratch folder; the tests change either side and
 * call Prepare again, as later starts of the program would. A record kept in the user's folder
 * helps a later run tell an untouched copy, which follows an upgrade, from one the user changed,
 * which is kept. Trouble comes back as the result's error, and news for the user as its notes.
 */
#include "core/user_folder.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_folder.h"
#include "testing/test_folder.h"
#include "testing/unprivileged.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Missing parent folders are made first. An existing file is emptied and written in place, so it
// keeps its mode.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, so an empty result does not prove that the
// file exists.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// stat follows links, so a link gives the mode of its target. The mask drops the file type and
// keeps the set-ID and sticky bits beside the nine permission bits.
mode_t Mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Every entry under `folder` with its kind, mode, time and bytes: what must
// not change in an installed tree.
std::map<std::string, std::string> Listing(const fs::path& folder) {
  std::map<std::string, std::string> listing;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    // lstat describes a link itself, not its target. With the nanoseconds below, the listing can
    // also reveal a file rewritten with the same bytes within one second.
    lstat(entry.path().c_str(), &st);
    std::ostringstream line;
    line << st.st_mode << " " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) line << " " << Read(entry.path());
    listing[entry.path().lexically_relative(folder).string()] = line.str();
  }
  return listing;
}

// The names under `folder`, files and folders, scratch files included.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  // Directory iteration has no fixed order; sorting makes the names comparable with a written
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// An installed folder as the package lays it out, in a scratch folder.
class UserFolderTest : public ::testing::Test {
 protected:
  // user_ is only a path at this point: nothing under home exists until a test or Prepare makes
  // it.
  UserFolderTest()
      : installed_(root_ / "usr/lib/vantrel"),
        user_(root_ / "home/.local/share/vantrel") {
    for (const char* program : kInstalledPrograms) {
      Write(installed_ / program, std::string("program ") + program);
      fs::permissions(installed_ / program, fs::perms(0755));
    }
    Write(installed_ / kInstalledMarkerFileName, "installed\n");
    Write(installed_ / "Tessmet.so", "library");
    fs::permissions(installed_ / "Tessmet.so", fs::perms(0755));
    Write(installed_ / "cv98.par", "UOM=0\r\n");
    Write(installed_ / "sample.txt", "KATL 121752Z 00000KT 10SM CLR\n");
    Write(installed_ / "simulators/standin/Tessmet.so", "library");
    Write(installed_ / "simulators/flightgear/tessmet.cfg", "port=5401\n");
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(installed_)) {
      // Files without any execute bit get 0644 whatever the umask of the test run, so that the
      // mode checks have a known start. The programs and the top Tessmet.so, set to 0755 above,
      // are passed over.
      if (entry.is_regular_file() && (Mode(entry.path()) & 0111) == 0) {
        fs::permissions(entry.path(), fs::perms(0644));
      }
    }
  }

  PrepareResult Prepare() { return PrepareUserFolder(installed_, user_); }

  // A new version of an installed file, as an upgrade writes it (a new
  // time, even within the same second).
  void Upgrade(const std::string& name, const std::string& text) {
    Write(installed_ / name, text);
    // UTIME_OMIT leaves the access time alone. The new modification time is a constant, so a
    // second upgrade of the same file within one test would not get another new time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 42}};
    ASSERT_EQ(utimensat(AT_FDCWD, (installed_ / name).c_str(), times, 0), 0);
  }

  // Members are initialised in the order of their declaration, and both paths are built from
  // root_, so it must stay first.
  testing::TestFolder root_;
  fs::path installed_;
  fs::path user_;
};

// A relative XDG value such as "data" is passed over for HOME, just like an empty or unset one.
// HOME must be absolute as well, so "home/pilot" gives no folder, while an absolute XDG value
// needs no HOME.
TEST(UserProgramFolderTest, XdgDataHomeWhenAbsoluteElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;  // null: no folder
  };
  const Case cases[] = {
      {"/data", "/home/pilot", "/data/vantrel"},
      {nullptr, "/home/pilot", "/home/pilot/.local/share/vantrel"},
      {"", "/home/pilot", "/home/pilot/.local/share/vantrel"},
      {"data", "/home/pilot", "/home/pilot/.local/share/vantrel"},
      {"./data", "/home/pilot", "/home/pilot/.local/share/vantrel"},
      {"/data", nullptr, "/data/vantrel"},
      {nullptr, nullptr, nullptr},
      {nullptr, "", nullptr},
      {"", "home/pilot", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<fs::path> folder = UserProgramFolder(c.xdg, c.home);
    const std::string label = std::string(c.xdg ? c.xdg : "(unset)") + " " +
                              (c.home ? c.home : "(unset)");
    if (c.expected == nullptr) {
      EXPECT_FALSE(folder) << label;
    } else {
      ASSERT_TRUE(folder) << label;
      EXPECT_EQ(*folder, fs::path(c.expected)) << label;
    }
  }
}

TEST_F(UserFolderTest, MarkerFileMakesAFolderInstalled) {
  EXPECT_TRUE(IsInstalledFolder(installed_));
  fs::remove(installed_ / kInstalledMarkerFileName);
  EXPECT_FALSE(IsInstalledFolder(installed_));
  // Only a file counts: not a folder of that name, nor a link to nothing.
  fs::create_directory(installed_ / kInstalledMarkerFileName);
  EXPECT_FALSE(IsInstalledFolder(installed_));
  fs::remove(installed_ / kInstalledMarkerFileName);
  fs::create_symlink("nowhere", installed_ / kInstalledMarkerFileName);
  EXPECT_FALSE(IsInstalledFolder(installed_));
  // The build's own program folder holds no marker.
  EXPECT_FALSE(IsInstalledFolder(VANTREL_APP_DIR));
}

TEST_F(UserFolderTest,
       FirstStartCopiesTheDataButNotTheProgramsAndLeavesTheInstalledTreeAlone) {
  const auto before = Listing(installed_);
  const PrepareResult result = Prepare();
  ASSERT_THAT(result.error, IsEmpty());
  EXPECT_THAT(result.notes, IsEmpty());
  // Neither the programs nor the marker are in the list. A copied marker would make the user's own
  // folder count as an installed one.
  EXPECT_THAT(
      Names(user_),
      ElementsAre(kInstalledCopiesFileName, "Tessmet.so", "cv98.par",
                  "sample.txt", "simulators", "simulators/flightgear",
                  "simulators/flightgear/tessmet.cfg", "simulators/standin",
                  "simulators/standin/Tessmet.so"));
  EXPECT_EQ(Read(user_ / "cv98.par"), "UOM=0\r\n");
  EXPECT_EQ(Read(user_ / "simulators/standin/Tessmet.so"), "library");
  // Folders are the user's alone; copies keep the installed modes, writable.
  for (const fs::path& folder :
       {root_ / "home/.local", root_ / "home/.local/share", user_,
        user_ / "simulators", user_ / "simulators/standin"}) {
    // The mask leaves out special bits, such as a set-group-ID bit inherited from the parent
    // folder.
    EXPECT_EQ(Mode(folder) & 0777, 0700u) << folder;
  }
  EXPECT_EQ(Mode(user_ / "cv98.par"), 0644u);
  EXPECT_EQ(Mode(user_ / "Tessmet.so"), 0755u);
  EXPECT_EQ(before, Listing(installed_));
  // A second start finds nothing to do.
  const auto prepared = Listing(user_);
  ASSERT_THAT(Prepare().error, IsEmpty());
  // The listing holds modification times, so even rewriting a copy with the same bytes could fail
  // here.
  EXPECT_EQ(prepared, Listing(user_));
}

// The copy of a 0444 file gains the owner's write bit and becomes 0644; otherwise the user could
// not edit it.
TEST_F(UserFolderTest, ReadOnlyInstalledFilesGiveWritableCopies) {
  fs::permissions(installed_ / "cv98.par", fs::perms(0444));
  ASSERT_THAT(Prepare().error, IsEmpty());
  EXPECT_EQ(Mode(user_ / "cv98.par"), 0644u);
}

// The private mode 0700 is for folders the preparation creates. One that is already there keeps
// what the user chose.
TEST_F(UserFolderTest, AnExistingFolderKeepsItsMode) {
  fs::create_directories(user_);
  fs::permissions(user_, fs::perms(0755));
  ASSERT_THAT(Prepare().error, IsEmpty());
  EXPECT_EQ(Mode(user_), 0755u);
}

TEST_F(UserFolderTest, UsersFilesAreKeptAndRemovedOnesCopiedAgain) {
  ASSERT_THAT(Prepare().error, IsEmpty());
  Write(user_ / "cv98.par", "UOM=1\r\n");
  Write(user_ / "tolm.txt", "downloaded");
  // A deleted copy comes back at the next start, also inside a subfolder. tolm.txt has no
  // installed counterpart and is left alone.
  fs::remove(user_ / "sample.txt");
  fs::remove(user_ / "simulators/standin/Tessmet.so");
  ASSERT_THAT(Prepare().error, IsEmpty());
  EXPECT_EQ(Read(user_ / "cv98.par"), "UOM=1\r\n");
  EXPECT_EQ(Read(user_ / "tolm.txt"), "downloaded");
  EXPECT_EQ(Read(user_ / "sample.txt"), "KATL 121752Z 00000KT 10SM CLR\n");
  EXPECT_EQ(Read(user_ / "simulators/standin/Tessmet.so"), "library");
}

TEST_F(UserFolderTest, AnUpgradeReachesUntouchedCopiesOnly) {
  ASSERT_THAT(Prepare().error, IsEmpty());
  Write(user_ / "cv98.par", "UOM=1\r\n");
  // Only the mode changes here, not the bytes, so this copy still counts as untouched and takes
  // the upgrade, unlike cv98.par above.
  fs::permissions(user_ / "sample.txt", fs::perms(0600));
  Upgrade("cv98.par", "UOM=0\r\nWind=1\r\n");
  Upgrade("sample.txt", "EGLL 121750Z 27010KT 9999 FEW020\n");
  Upgrade("Tessmet.so", "library 2");
  Write(user_ / "Tessmet.so.keep", "");  // not the installed's business

  PrepareResult result = Prepare();
  ASSERT_THAT(result.error, IsEmpty());
  EXPECT_EQ(Read(user_ / "cv98.par"), "UOM=1\r\n");
  EXPECT_EQ(Read(user_ / "sample.txt"), "EGLL 121750Z 27010KT 9999 FEW020\n");
  EXPECT_EQ(Mode(user_ / "sample.txt"), 0600u);  // the copy's mode stays
  EXPECT_EQ(Read(user_ / "Tessmet.so"), "library 2");
  // The indices below rely on the order of the notes, which is the byte order of the names: the
  // capital T comes before c and s. Tessmet.so.keep gets no note.
  ASSERT_EQ(result.notes.size(), 3u);
  EXPECT_THAT(result.notes[0],
              HasSubstr("Updated " + (user_ / "Tessmet.so").string()));
  EXPECT_THAT(result.notes[1],
              HasSubstr("Kept " + (user_ / "cv98.par").string()));
  EXPECT_THAT(result.notes[2],
              HasSubstr("Updated " + (user_ / "sample.txt").string()));

  // Told once: the next start is quiet, and the changed file still kept.
  result = Prepare();
  ASSERT_THAT(result.error, IsEmpty());
  EXPECT_THAT(result.notes, IsEmpty());
  EXPECT_EQ(Read(user_ / "cv98.par"), "UOM=1\r\n");
}

// The new time alone makes the installed file look upgraded; its bytes show that nothing is new.
// Without that comparison the user's changed cv98.par would earn a needless "Kept" note.
TEST_F(UserFolderTest, AnInstalledFileSavedAgainUnchangedChangesNothing) {
  ASSERT_THAT(Prepare().error, IsEmpty());
  Write(user_ / "cv98.par", "UOM=1\r\n");
  Upgrade("cv98.par", "UOM=0\r\n");  // same bytes, new time
  const PrepareResult result = Prepare();
  ASSERT_THAT(result.error, IsEmpty());
  EXPECT_THAT(result.notes, IsEmpty());
  EXPECT_EQ(Read(user_ / "cv98.par"), "UOM=1\r\n");
}

TEST_F(UserFolderTest, LinksOfTheUserAreNeverReplaced) {
  ASSERT_THAT(Prepare().error, IsEmpty());
  Write(root_ / "elsewhere/cv98.par", "UOM=2\r\n");
  fs::remove(user_ / "cv98.par");
  fs::create_symlink(root_ / "elsewhere/cv98.par", user_ / "cv98.par");
  fs::remove(user_ / "sample.txt");
  // One link leads to a real file and this one to nothing. Writing through them would change a
  // file outside the user's folder or create nowhere.txt, and both are checked below.
  fs::create_symlink(root_ / "nowhere.txt", user_ / "sample.txt");
  Upgrade("cv98.par", "UOM=3\r\n");
  Upgrade("sample.txt", "new sample\n");
  ASSERT_THAT(Prepare().error, IsEmpty());
  EXPECT_TRUE(fs::is_symlink(user_ / "cv98.par"));
  EXPECT_EQ(Read(root_ / "elsewhere/cv98.par"), "UOM=2\r\n");
  EXPECT_TRUE(fs::is_symlink(user_ / "sample.txt"));
  EXPECT_FALSE(fs::exists(root_ / "nowhere.txt"));
}

TEST_F(UserFolderTest, APartialEarlierCopyIsDoneAgainBesideItsScratchFile) {
  // A start cut short: one file copied, another's scratch copy half written,
  // no record yet.
  fs::create_directories(user_);
  // These bytes equal the installed ones, so the copy can be taken for an untouched one although
  // no record mentions it.
  Write(user_ / "cv98.par", "UOM=0\r\n");
  Write(user_ / "sample.txt.Xy12Ab", "KATL 1217");
  ASSERT_THAT(Prepare().error, IsEmpty());
  EXPECT_EQ(Read(user_ / "sample.txt"), "KATL 121752Z 00000KT 10SM CLR\n");
  EXPECT_EQ(Read(user_ / "cv98.par"), "UOM=0\r\n");
  // The copy made before the record follows an upgrade like any other.
  Upgrade("cv98.par", "UOM=1\r\n");
  ASSERT_THAT(Prepare().error, IsEmpty());
  EXPECT_EQ(Read(user_ / "cv98.par"), "UOM=1\r\n");
  // No scratch file of this preparation is left behind.
  for (const std::string& name : Names(user_)) {
    // The search is for leftovers of the record and of cv98.par. The planted sample.txt.Xy12Ab
    // comes from the earlier start and is not looked for.
    EXPECT_EQ(name.find(".installed-copies."), std::string::npos) << name;
    EXPECT_EQ(name.find("cv98.par."), std::string::npos) << name;
  }
}

TEST_F(UserFolderTest, AFolderThatIsALinkToAFolderIsUsed) {
  fs::create_directories(root_ / "disk/vantrel");
  // Only the parent is made, because user_ itself has to be the link. The copies then land in the
  // link's target.
  fs::create_directories(user_.parent_path());
  fs::create_directory_symlink(root_ / "disk/vantrel", user_);
  ASSERT_THAT(Prepare().error, IsEmpty());
  EXPECT_EQ(Read(root_ / "disk/vantrel/cv98.par"), "UOM=0\r\n");
}

TEST_F(UserFolderTest, WhatIsNotAFolderIsRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    // A plain function pointer is enough as the lambdas capture nothing; the paths they need are
    // passed in.
    void (*make)(const fs::path& user, const fs::path& root);
    const char* says;
  };
  const Case cases[] = {
      {"a file",
       [](const fs::path& user, const fs::path&) { Write(user, "notes"); },
       "is not a folder"},
      {"a file above it",
       [](const fs::path& user, const fs::path&) {
         // The file takes the name "share", which leaves no place for the folder that should hold
         // user_.
         Write(user.parent_path(), "notes");
       },
       "share\" is not a folder"},
      {"a loop of links",
       [](const fs::path& user, const fs::path&) {
         fs::create_directories(user.parent_path());
         // vantrel points to vantrel2 and vantrel2 back to vantrel, each by a name relative to
         // their common folder, so following either one never ends.
         fs::create_symlink(user.filename().string() + "2", user);
         fs::create_symlink(user.filename(), user.string() + "2");
       },
       "is a loop of links"},
      {"a link to nothing",
       [](const fs::path& user, const fs::path& root) {
         fs::create_directories(user.parent_path());
         fs::create_symlink(root / "gone", user);
       },
       "is a link to nothing"},
  };
  for (const Case& c : cases) {
    // Each case starts without a home folder, as what the previous case left there would get in
    // the way of its own setup.
    fs::remove_all(root_ / "home");
    c.make(user_, root_.path());
    const PrepareResult result = Prepare();
    EXPECT_THAT(result.error, HasSubstr(c.says)) << c.name;
    EXPECT_THAT(result.error,
                HasSubstr("cannot prepare the folder for your files"))
        << c.name;
    // Preparing must not follow the dangling link and create its target.
    EXPECT_FALSE(fs::exists(root_ / "gone")) << c.name;
  }
}

TEST_F(UserFolderTest, ASubfolderThatIsAFileIsRefused) {
  fs::create_directories(user_);
  Write(user_ / "simulators", "not a folder");
  const PrepareResult result = Prepare();
  EXPECT_THAT(result.error, HasSubstr("simulators\" is not a folder"));
  // The user's file in the folder's place survives the refusal with its text unchanged.
  EXPECT_EQ(Read(user_ / "simulators"), "not a folder");
}

TEST_F(UserFolderTest, AFolderThatCannotBeWrittenFailsWithItsReason) {
  fs::create_directories(user_);
  // Root writes into any folder: the check runs as an ordinary user, who may
  // enter the scratch folder but not write into the user's folder.
  fs::permissions(root_.path(), fs::perms(0755));
  // 0555 lets everyone list and enter the folder but gives nobody, its owner included, leave to
  // write.
  fs::permissions(user_, fs::perms(0555));
  const Result<std::string> error =
      testing::RunUnprivileged([this] { return Prepare().error; });
  // The mode is restored before the next line, which may leave the test at once.
  fs::permissions(user_, fs::perms(0700));
  // The outer result says whether the check could run as an ordinary user at all; the text inside
  // it is Prepare's own error.
  if (!error.ok()) GTEST_SKIP() << error.error();
  EXPECT_THAT(error.value(), HasSubstr("Permission denied"));
}

}  // namespace
}  // namespace vantrel
