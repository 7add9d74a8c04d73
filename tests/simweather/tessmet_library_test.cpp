#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>

#include "simweather/apply_weather.h"
#include "simweather/standin_folder.h"
#include "simweather/tessmet.h"
#include "testing/recording_frontend.h"

namespace vantrel {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::StandinFolder;

TEST(TessmetLibraryTest, MissingLibraryIsAnErrorAndTheNextCallTriesAgain) {
  StandinFolder folder;
  TessmetLibrary tessmet(folder.LibraryPath());
  const Result<void> opened = tessmet.Open();
  ASSERT_FALSE(opened.ok());
  EXPECT_THAT(opened.error(),
              HasSubstr("Cannot load the simulator weather library"));
  EXPECT_THAT(opened.error(), HasSubstr(folder.LibraryPath().string()));
  EXPECT_THROW(tessmet.upd_visib(5), TessmetError);

  folder.InstallLibrary();
  EXPECT_TRUE(tessmet.Open().ok());
  tessmet.upd_visib(5);
  EXPECT_THAT(folder.LoggedCalls(), ::testing::ElementsAre("upd_visib 5"));
}

TEST(TessmetLibraryTest, MissingLibraryMeansNoWeatherAndNoStatus) {
  StandinFolder folder;
  TessmetLibrary tessmet(folder.LibraryPath());
  testing::RecordingFrontend frontend;
  const HostSettings settings;
  const CustomWeather custom;
  const Result<void> applied =
      ApplyWeather(SimWeather{}, {}, {settings, custom}, tessmet, frontend);
  ASSERT_FALSE(applied.ok());
  EXPECT_THAT(applied.error(), HasSubstr("Tessmet.so"));
  EXPECT_THAT(frontend.statuses, IsEmpty());
}

TEST(TessmetLibraryTest, LibraryWithoutTheEntryPointsIsRefused) {
  // zlib's shared library: a real library, but not the simulator's.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &info), 0);
  TessmetLibrary tessmet(info.dli_fname);
  const Result<void> opened = tessmet.Open();
  ASSERT_FALSE(opened.ok());
  EXPECT_THAT(opened.error(), HasSubstr("has no entry point get_curr_lat"));
  EXPECT_THROW(tessmet.get_alt(), TessmetError);
}

TEST(TessmetLibraryTest, RelativePathIsNeverSearchedFor) {
  StandinFolder folder;
  folder.InstallLibrary();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  TessmetLibrary tessmet(kTessmetFileName);
  const Result<void> opened = tessmet.Open();
  std::filesystem::current_path(before);
  ASSERT_FALSE(opened.ok());
  EXPECT_THAT(opened.error(), HasSubstr("not an absolute path"));
}

TEST(TessmetLibraryTest, PositionComesFromTheSimulatorsFile) {
  StandinFolder folder;
  folder.InstallLibrary();
  TessmetLibrary tessmet(folder.LibraryPath());
  folder.SetAircraft(47.123456789012345, -122.30960083007812, 18000);
  EXPECT_EQ(tessmet.get_curr_lat(), 47.123456789012345);
  EXPECT_EQ(tessmet.get_curr_lon(), -122.30960083007812);
  EXPECT_EQ(tessmet.get_alt(), 18000);

  // A new position is seen by the next query.
  folder.SetAircraft(-33.9, 151.2, 500);
  EXPECT_EQ(tessmet.get_curr_lat(), -33.9);
}

// The pid of a process that has ended and been reaped.
long EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// With no stand-in simulator running there is no position: no file, a file
// its simulator left behind when it ended, or a file that is no position.
// The binding turns the library's NaN into the program's "No simulator
// position".
TEST(TessmetLibraryTest, NoSimulatorNoPosition) {
  StandinFolder folder;
  folder.InstallLibrary();
  TessmetLibrary tessmet(folder.LibraryPath());
  const auto no_position = [&](const std::string& what) {
    SCOPED_TRACE(what);
    try {
      tessmet.get_curr_lat();
      ADD_FAILURE() << "a latitude";
    } catch (const TessmetError& error) {
      EXPECT_THAT(error.what(), HasSubstr("No simulator position ("));
    }
    EXPECT_THROW(tessmet.get_curr_lon(), TessmetError);
    EXPECT_TRUE(std::isnan(tessmet.get_alt()));
  };
  no_position("no simulator yet");

  folder.SetAircraft(51.5, -0.25, 2000);
  EXPECT_EQ(tessmet.get_curr_lat(), 51.5) << "a simulator that runs";
  folder.SetAircraft(51.5, -0.25, 2000, EndedProcess());
  no_position("a simulator that ended");

  // A simulator of its own, which runs until it is killed.
  const pid_t simulator = ::fork();
  if (simulator == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(simulator, 0);
  folder.SetAircraft(-33.9, 151.2, 500, simulator);
  EXPECT_EQ(tessmet.get_curr_lon(), 151.2) << "another process that runs";
  ::kill(simulator, SIGKILL);
  // Ended but not yet reaped by its parent, then reaped: gone either way.
  siginfo_t ended{};
  ASSERT_EQ(
      ::waitid(P_PID, static_cast<id_t>(simulator), &ended, WEXITED | WNOWAIT),
      0);
  no_position("the simulator killed, not yet reaped");
  int status = 0;
  ASSERT_EQ(::waitpid(simulator, &status, 0), simulator);
  no_position("the simulator killed and reaped");

  // Not one line of three finite numbers and a process id: cut short, not a
  // number, too long, empty, a value that is not finite, no process id (as
  // an older simulator wrote it), or an id that names no one process.
  for (const char* text :
       {"51.5 -0.25 2000", "51.5 -0.25\n", "51.5 x 2000\n",
        "51.5 -0.25 2000\n9\n", "", "nan -0.25 2000\n", "51.5 -nan 2000\n",
        "51.5 -0.25 NaN\n", "inf -0.25 2000\n", "51.5 -INF 2000\n",
        "51.5 -0.25 infinity\n", "51.5 -0.25 1e999\n", "51.5 -0.25 2000\n",
        "51.5 -0.25 2000 0\n", "51.5 -0.25 2000 -1\n", "51.5 -0.25 2000 1x\n",
        "51.5 -0.25 2000 99999999999\n", "51.5 -0.25 2000 \n"}) {
    folder.WriteFile("fs98sim.pos", text);
    no_position(text);
  }
}

TEST(TessmetLibraryTest, EveryUpdateIsOneLineInCallOrder) {
  StandinFolder folder;
  folder.InstallLibrary();
  TessmetLibrary tessmet(folder.LibraryPath());
  tessmet.upd_temps(-100, -5, 3000, 2147483647, 0, -2147483647 - 1, 1, 2, 0.1);
  tessmet.upd_cloud1(1, 2, 3.5, 4, 5, 6, 1e300);
  tessmet.upd_wind1(1, 2.25, 3, 4.75, -0.5, 6);
  tessmet.upd_RainSnow(2.5, 2);
  EXPECT_THAT(folder.LoggedCalls(),
              ::testing::ElementsAre(
                  "upd_temps -100 -5 3000 2147483647 0 -2147483648 1 2 "
                  "0.10000000000000001",
                  "upd_cloud1 1 2 3.5 4 5 6 1.0000000000000001e+300",
                  "upd_wind1 1 2.25 3 4.75 -0.5 6", "upd_RainSnow 2.5 2"));
}

}  // namespace
}  // namespace vantrel
