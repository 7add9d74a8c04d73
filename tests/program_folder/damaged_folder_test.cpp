// The program folder as a user may leave it (a settings file that is a named
// pipe, a folder that cannot be written) against the functions the desktop
// program calls at start-up and for its commands. Each says why it could not
// do its part, never waits, and changes no file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "briefing/briefing.h"
#include "core/host_settings.h"
#include "download/link_list.h"
#include "ingest/load_weather_file.h"
#include "ingest/temp_weather_db.h"
#include "program/custom_weather_files.h"
#include "program/program_settings.h"
#include "simweather/change_station.h"
#include "testing/failure_kind.h"
#include "testing/fifo_guard.h"
#include "testing/folder_snapshot.h"
#include "testing/position_tessmet.h"
#include "testing/recording_frontend.h"
#include "testing/unprivileged.h"
#include "weatherdb/code_table.h"
#include "weatherdb/schema.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::RecordingFrontend;

constexpr const char* kNamedPipe = "it is a named pipe, not a file";

// The stream is a temporary, so the file is closed, with its text written out, before the next
// statement runs.
void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A reader of one file of the program folder, as the program calls it; what
// it says about a file it cannot use.
struct SettingsFileCase {
  // Serves three times: as the path of the pipe inside the folder, as a text the message must
  // contain, and as the source of the test's name.
  const char* file;
  std::function<std::string(const fs::path& folder)> read;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a failed case
// instead of the struct's bytes.
void PrintTo(const SettingsFileCase& c, std::ostream* out) { *out << c.file; }

class SettingsFileTest : public ::testing::TestWithParam<SettingsFileCase> {};

TEST_P(SettingsFileTest, ANamedPipeIsRefusedWithItsReason) {
  const testing::TestFolder folder;
  // Written for every case; in the host settings case it is the very file that the next step
  // removes to make room for the pipe.
  WriteFile(folder / kHostSettingsFileName, "UOM=M\r\n");
  const fs::path pipe = folder / GetParam().file;
  // Removing a file that does not exist is no error, so the cases without one pass through here
  // too.
  fs::remove(pipe);
  testing::FifoGuard guard(pipe);
  // Taken after the set-up, so that only what the reader does can make a difference.
  const testing::FolderSnapshot before = testing::SnapshotOf(folder.path());

  const std::string said = GetParam().read(folder.path());
  EXPECT_NE(said.find(GetParam().file), std::string::npos) << said;
  EXPECT_NE(said.find(kNamedPipe), std::string::npos) << said;
  // Opening a pipe for reading normally blocks until a writer comes, so a reader has to find out
  // what the file is before it opens it that way.
  EXPECT_FALSE(guard.released()) << "the reader waited on the pipe";
  EXPECT_EQ(testing::SnapshotOf(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileTest,
    ::testing::Values(
        SettingsFileCase{kHostSettingsFileName,
                         [](const fs::path& folder) {
                           const Result<HostSettingsRead> read =
                               ReadHostSettings(folder / kHostSettingsFileName);
                           // EXPECT and not ASSERT, because ASSERT returns without a value and
                           // this lambda must return a string.
                           EXPECT_FALSE(read.ok());
                           return read.error();
                         }},
        SettingsFileCase{kProgramSettingsFileName,
                         [](const fs::path& folder) {
                           ProgramSettings settings;
                           // This reader gives back a list of messages, not a Result, and the pipe
                           // must account for exactly one of them.
                           const std::vector<std::string> read =
                               ReadProgramSettings(
                                   folder / kProgramSettingsFileName, settings);
                           EXPECT_EQ(read.size(), 1u);
                           // Nor is it written over at the end.
                           const Result<void> written = WriteProgramSettings(
                               folder / kProgramSettingsFileName, settings);
                           EXPECT_FALSE(written.ok());
                           return read.front() + "; " + written.error();
                         }},
        SettingsFileCase{kCustomTempsFileName,
                         [](const fs::path& folder) {
                           CustomWeather custom;
                           const std::vector<std::string> problems =
                               ReadCustomWeather(folder, custom).problems;
                           // One call reads both custom files. A single problem means that the
                           // other file, which this test does not create, is not complained about.
                           EXPECT_EQ(problems.size(), 1u);
                           // With no problem to show, the empty text lacks the pipe phrase, so the
                           // test body fails without touching front().
                           return problems.empty() ? "" : problems.front();
                         }},
        SettingsFileCase{kCustomWindsFileName,
                         [](const fs::path& folder) {
                           CustomWeather custom;
                           const std::vector<std::string> problems =
                               ReadCustomWeather(folder, custom).problems;
                           EXPECT_EQ(problems.size(), 1u);
                           return problems.empty() ? "" : problems.front();
                         }},
        SettingsFileCase{kLinksFileName,
                         [](const fs::path& folder) {
                           std::vector<std::string> links;
                           const Result<void> loaded = LoadLinks(links, folder);
                           EXPECT_FALSE(loaded.ok());
                           EXPECT_TRUE(links.empty());
                           // The file name is put in front here, so for this case it is the pipe
                           // phrase that tests the loader's own message.
                           return std::string(kLinksFileName) + ": " +
                                  loaded.error();
                         }},
        SettingsFileCase{"picked.txt",
                         [](const fs::path& folder) {
                           LoadState state;
                           RecordingFrontend frontend;
                           // A yes stands ready, yet no question may be recorded: the refusal has
                           // to come before the user is asked anything.
                           frontend.answers.push_back(true);
                           const Result<LoadedWeather> result = LoadWeatherFile(
                               LoadCommand::ChosenFile(folder / "picked.txt"),
                               state, LoadEnvironment{folder, frontend});
                           EXPECT_EQ(FailureKind(result), ErrorKind::kFailed);
                           EXPECT_TRUE(frontend.questions.empty());
                           return result.error();
                         }}),
    [](const ::testing::TestParamInfo<SettingsFileCase>& info) {
      std::string name = info.param.file;
      // GoogleTest allows only letters, digits and underscores in these names, so "picked.txt"
      // becomes "picked_txt".
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

// One report for each of the two stations that the read-only test adds to its database.
constexpr const char* kReports =
    "KATL 161152Z 18010KT 10SM FEW050 22/10 A2992\n"
    "EGLL 161150Z 24015KT 9999 BKN012 12/10 Q1008\n";

// A program folder that cannot be written still flies on the weather stored
// before: "Use Last Weather" builds the station list, the closest station's
// weather is applied and briefed; only a load of new weather is refused, and
// says why. Not a file of the folder changes.
TEST(ReadOnlyFolderTest, FliesOnTheStoredWeather) {
  testing::TempWeatherDb temp;
  temp.AddStations({{"KATL", 313, true, "3339N", "08426W"},
                    {"EGLL", 25, true, "5129N", "00027W"}});
  const fs::path metar = temp.folder() / "metar.txt";
  WriteFile(metar, kReports);
  {
    // Stores the weather while the folder can still be written. This LoadState ends with the
    // block, so the run below has to build its station list from the stored weather.
    LoadState state;
    RecordingFrontend frontend;
    frontend.answers.push_back(true);
    ASSERT_TRUE(LoadWeatherFile(LoadCommand::ChosenFile(metar), state,
                                LoadEnvironment{temp.folder(), frontend})
                    .ok());
  }
  // Mode 0644 lets everybody read the two files, so a run under another user can still open them.
  ASSERT_EQ(::chmod(temp.database().c_str(), 0644), 0);
  ASSERT_EQ(::chmod(metar.c_str(), 0644), 0);
  // Mode 0555 leaves reading and searching: files inside can be opened by path, but none can be
  // created, renamed or deleted by an ordinary user.
  ASSERT_EQ(::chmod(temp.folder().c_str(), 0555), 0);
  // Gives the write permission back on every way out, including a failed ASSERT and the skip. It
  // is declared after `temp` and so destroyed before it, which makes the folder writable again by
  // the time `temp` goes.
  const struct Writable {
    fs::path folder;
    ~Writable() { ::chmod(folder.c_str(), 0755); }
  } writable{temp.folder()};
  // Must follow the chmod calls, so that the test's own changes of mode cannot count as a
  // difference.
  const testing::FolderSnapshot before = testing::SnapshotOf(temp.folder());

  // Permission bits do not hold back a privileged user such as root, so the steps run without
  // privileges. What they find is gathered into one string and checked outside.
  const Result<std::string> flown = testing::RunUnprivileged([&] {
    LoadState state;
    RecordingFrontend frontend;
    frontend.answers.push_back(true);
    const Result<LoadedWeather> last =
        LoadWeatherFile(LoadCommand::LastWeather(), state,
                        LoadEnvironment{temp.folder(), frontend});
    // A step that fails ends the run and hands back its reason in place of the summary.
    if (!last.ok()) return last.error();
    // EGLL lies at 51°29' N, 0°27' W, about half a degree of longitude from 51.5, 0; KATL is an
    // ocean away.
    const std::string closest =
        FindClosestStation(state.station_list, 51.5, 0, frontend);
    const HostSettings host;
    const CustomWeather custom;
    testing::PositionTessmet tessmet;
    if (const Result<void> changed =
            ChangeStation(closest.substr(0, 4), temp.database(),
                          ApplyLimits{host, custom}, tessmet, frontend);
        !changed.ok()) {
      return changed.error();
    }
    const CodeTable codes;
    const std::string briefing = BuildBriefing(
        "EGLL", BriefingSources{temp.database(), codes, state.station_list,
                                host, frontend});
    // This is the same file that loaded while the folder was writable, so the refusal is due to
    // the folder and not to the reports.
    const Result<LoadedWeather> load =
        LoadWeatherFile(LoadCommand::ChosenFile(metar), state,
                        LoadEnvironment{temp.folder(), frontend});
    // The briefing's wording is not compared: an empty text or kStationNotFound counts as
    // "missing", anything else as "built".
    return closest + "; " + std::to_string(tessmet.weather_calls) +
           " weather calls; briefing " +
           (briefing.empty() || briefing == kStationNotFound ? "missing"
                                                             : "built") +
           "; a new load: " + load.error();
  });
  // An error here skips the test and shows the reason, rather than counting as a failure.
  if (!flown.ok()) GTEST_SKIP() << flown.error();
  // Five updates: temperatures, visibility, two cloud layers and
  // precipitation (winds are off).
  EXPECT_EQ(flown.value(),
            "EGLL - Name of EGLL; 5 weather calls; briefing built; a new load: "
            "The program folder is read-only: new weather cannot be stored "
            "there.");
  // Covers the whole run: the load from storage, the station change, the briefing and the refused
  // load.
  EXPECT_EQ(testing::SnapshotOf(temp.folder()), before);
}

}  // namespace
}  // namespace vantrel
