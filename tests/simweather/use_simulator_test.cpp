/*
 * Checks the switch of a program folder from one simulator to another, where the library and the
 * settings file of the chosen simulator take their places in the folder itself. Each test gets its
 * own folder, filled with two simulators whose files hold their own simulator's name as text, so
 * reading an installed file back tells where it came from. The tests then call UseSimulator and
 * look at contents, mode, inode and the names present. The two files belong together: where a
 * switch is refused, neither of them may have changed.
 */
#include "simweather/use_simulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/test_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// lstat looks at the name itself and not through a link. The mask drops the file type and keeps
// the permission, setuid, setgid and sticky bits.
mode_t Mode(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// A program folder with two simulators to choose from.
class UseSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"flightgear", "standin"}) {
      fs::create_directories(folder_ / "simulators" / name);
      Write(folder_ / "simulators" / name / "Tessmet.so",
            std::string("library of ") + name);
      Write(folder_ / "simulators" / name / "tessmet.cfg",
            std::string("window_class=") + name + "\n");
    }
  }
  fs::path Path(const char* name) const { return folder_ / name; }
  // Every name in the program folder itself.
  std::vector<std::string> Names() const {
    // A directory is listed in no fixed order, hence the sort. It goes by byte value, so the
    // capital T puts Tessmet.so before simulators and tessmet.cfg.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TestFolder folder_;
};

TEST_F(UseSimulatorTest, SwitchesBothFilesAndBack) {
  EXPECT_THAT(AvailableSimulators(folder_.path()),
              ElementsAre("flightgear", "standin"));
  // Only the library exists before the first switch, so that switch has to replace one file and
  // create the other. Mode 0750 is not what a new file usually gets, which shows that it was
  // carried over.
  Write(Path("Tessmet.so"), "library of standin");
  ::chmod(Path("Tessmet.so").c_str(), 0750);

  ASSERT_TRUE(UseSimulator(folder_.path(), "flightgear").ok());
  EXPECT_EQ(Read(Path("Tessmet.so")), "library of flightgear");
  EXPECT_EQ(Read(Path("tessmet.cfg")), "window_class=flightgear\n");
  EXPECT_EQ(Mode(Path("Tessmet.so")), 0750u);  // the replaced file's mode
  // No scratch copy is left behind.
  EXPECT_THAT(Names(), ElementsAre("Tessmet.so", "simulators", "tessmet.cfg"));

  ASSERT_TRUE(UseSimulator(folder_.path(), "standin").ok());
  EXPECT_EQ(Read(Path("Tessmet.so")), "library of standin");
  EXPECT_EQ(Read(Path("tessmet.cfg")), "window_class=standin\n");
}

TEST_F(UseSimulatorTest, FileThatNeedsNoChangeIsLeftAlone) {
  ASSERT_TRUE(UseSimulator(folder_.path(), "flightgear").ok());
  // A new file renamed or created under the name would bring another inode, so an equal number
  // shows that the second switch put no new file there.
  const auto inode = [](const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
  };
  const ino_t before = inode(Path("Tessmet.so"));
  ASSERT_TRUE(UseSimulator(folder_.path(), "flightgear").ok());
  EXPECT_EQ(inode(Path("Tessmet.so")), before);
}

TEST_F(UseSimulatorTest, UnknownNamesAndPathsAreRefused) {
  // Apart from xplane, these lead to folders that exist once joined to the simulators path, so a
  // test for existence alone would let them through. The name has to be one of those listed.
  for (const char* name :
       {"xplane", "", "../simulators/flightgear", ".", "flightgear/"}) {
    const Result<void> used = UseSimulator(folder_.path(), name);
    ASSERT_FALSE(used.ok()) << name;
    EXPECT_THAT(used.error(), HasSubstr("there are: flightgear standin"))
        << name;
  }
  EXPECT_FALSE(fs::exists(Path("Tessmet.so")));
}

// A link in the program folder is the user's: it is not replaced, and the
// other file is not switched alone.
TEST_F(UseSimulatorTest, LinkIsRefusedAndNothingChanges) {
  // This text differs from flightgear's, so a switch that reached the settings file before
  // noticing the link would be seen below.
  Write(Path("tessmet.cfg"), "window_class=standin\n");
  fs::create_symlink("simulators/standin/Tessmet.so", Path("Tessmet.so"));
  const Result<void> used = UseSimulator(folder_.path(), "flightgear");
  ASSERT_FALSE(used.ok());
  EXPECT_THAT(used.error(), HasSubstr("not a plain file"));
  EXPECT_TRUE(fs::is_symlink(Path("Tessmet.so")));
  EXPECT_EQ(Read(Path("tessmet.cfg")), "window_class=standin\n");
  EXPECT_THAT(Names(), ElementsAre("Tessmet.so", "simulators", "tessmet.cfg"));
}

TEST_F(UseSimulatorTest, SimulatorWithoutItsSettingsFileIsRefused) {
  fs::remove(folder_ / "simulators" / "flightgear" / "tessmet.cfg");
  const Result<void> used = UseSimulator(folder_.path(), "flightgear");
  ASSERT_FALSE(used.ok());
  EXPECT_THAT(used.error(), HasSubstr("tessmet.cfg"));
  // The library was there to be installed, yet it must not go in without its settings file.
  EXPECT_THAT(Names(), ElementsAre("simulators"));
}

}  // namespace
}  // namespace vantrel
