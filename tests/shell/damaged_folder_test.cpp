// The main window on program folders that cannot give it weather: each load
// command ends with its reason on the status line and the system's words in
// the status tool tip, asks nothing, and leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/folder_lock.h"
#include "ingest/load_weather_file.h"
#include "shell/main_window.h"
#include "shell/scripted_dialogs.h"
#include "simweather/standin_folder.h"
#include "testing/fifo_guard.h"
#include "testing/folder_snapshot.h"
#include "testing/recording_frontend.h"
#include "testing/unprivileged.h"
#include "weatherdb/schema.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedDialogs;
using testing::StandinFolder;

// 16 December 2026, 12:30 UTC: the sample's reports are then fresh.
constexpr std::time_t kSampleHour = 1797424200;

enum class Command { kUseLastWeather, kLoadMetarFile };

struct DamagedFolderCase {
  const char* name;
  Command command;
  // Spoils the folder, which holds the station database and sample.txt.
  std::function<void(const fs::path& folder)> spoil;
  const char* status;  // the whole status line
  const char* tip;     // a part of the tool tip
};

void PrintTo(const DamagedFolderCase& c, std::ostream* out) { *out << c.name; }

const char* kDamaged =
    "The weather database tolmdb.mdb is damaged and cannot be used.";
const char* kMissing =
    "No weather database: tolmdb.mdb is missing from the program folder.";
const char* kBusy =
    "Another load or download of this program folder is running; the new "
    "load was not started.";

void Remove(const fs::path& file) { fs::remove(file); }

void Truncate(const fs::path& file) {
  fs::resize_file(file, fs::file_size(file) / 2);
}

void Overwrite(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The main window's program folder, with the station database, sample.txt
// and the aircraft near Atlanta.
class WindowOnFolder {
 protected:
  WindowOnFolder() {
    folder_.InstallLibrary();
    folder_.WriteFile("cv98.par",
                      "UnlimitedVis=0\r\nUOM=M\r\nMaxTurb=0\r\nWind=True\r\n");
    fs::copy_file(fs::path(VANTREL_APP_DIR) / kDatabaseFileName,
                  folder_.path() / kDatabaseFileName);
    fs::copy_file(fs::path(VANTREL_APP_DIR) / "sample.txt",
                  folder_.path() / "sample.txt");
    folder_.SetAircraft(33.6, -84.4, 1000);
  }

  std::unique_ptr<Tolm> Started() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs_ = dialogs.get();
    Tolm::Options options;
    options.folder = folder_.path();
    options.dialogs = std::move(dialogs);
    options.end_process = [](int) {};
    options.clock = [] { return kSampleHour; };
    auto window = std::make_unique<Tolm>(std::move(options));
    EXPECT_TRUE(window->Start());
    return window;
  }

  void Click(Tolm& window, Command command) {
    dialogs_->answers = {true};
    dialogs_->chosen_file = folder_.path() / "sample.txt";
    window
        .findChild<QPushButton*>(
            command == Command::kUseLastWeather ? "Command7" : "Command6")
        ->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.JobsDone(); }, 30000));
  }

  // The folder but for the files a start or a tracking step may write
  // (the message log among them).
  testing::FolderSnapshot Snapshot() const {
    testing::FolderSnapshot snapshot = testing::SnapshotOf(folder_.path());
    snapshot.erase("tessmet.log");
    snapshot.erase("vantrel.cfg");
    snapshot.erase(kMessageLogFileName);
    return snapshot;
  }

  StandinFolder folder_;
  ScriptedDialogs* dialogs_ = nullptr;
};

class DamagedFolderTest : public ::testing::TestWithParam<DamagedFolderCase>,
                          protected WindowOnFolder {};

TEST_P(DamagedFolderTest, SaysWhyAndChangesNothing) {
  const DamagedFolderCase& c = GetParam();
  std::optional<testing::FifoGuard> pipe;
  if (c.spoil) {
    c.spoil(folder_.path());
  } else {
    fs::remove(folder_.path() / kDatabaseFileName);
    pipe.emplace(std::vector<fs::path>{folder_.path() / kDatabaseFileName});
  }
  // Another process's load holds the folder for the busy cases.
  std::optional<Result<FolderLock>> held;
  if (std::string(c.status) == kBusy) {
    held.emplace(FolderLock::TryTake(folder_.path()));
    ASSERT_TRUE(held->ok());
  }
  const testing::FolderSnapshot before = Snapshot();
  std::unique_ptr<Tolm> window = Started();
  Click(*window, c.command);

  const QLabel& status = *window->findChild<QLabel*>("Status");
  EXPECT_EQ(status.text().toStdString(), c.status);
  EXPECT_TRUE(status.toolTip().contains(c.tip))
      << status.toolTip().toStdString();
  EXPECT_TRUE(dialogs_->questions.empty()) << "nothing is asked";
  EXPECT_TRUE(dialogs_->messages.empty()) << "no message box";
  EXPECT_FALSE(window->tracking_timer().isActive());
  EXPECT_EQ(Snapshot(), before);
}

// The tip keeps the reason of the last command only: a load that goes
// through takes it away.
TEST_F(DamagedFolderTest, TheTipGoesWithTheNextLoadThatGoesThrough) {
  const fs::path database = folder_.path() / kDatabaseFileName;
  fs::rename(database, folder_.path() / "aside.mdb");
  std::unique_ptr<Tolm> window = Started();
  const QLabel& status = *window->findChild<QLabel*>("Status");
  Click(*window, Command::kUseLastWeather);
  EXPECT_EQ(status.text().toStdString(), kMissing);
  EXPECT_FALSE(status.toolTip().isEmpty());

  fs::rename(folder_.path() / "aside.mdb", database);
  Click(*window, Command::kLoadMetarFile);
  EXPECT_TRUE(window->tracking_timer().isActive());
  EXPECT_TRUE(status.toolTip().isEmpty()) << status.toolTip().toStdString();
  EXPECT_EQ(window->session().CurrentStation(), "KATL");
}

TEST_F(DamagedFolderTest, NoStoredWeatherSaysSo) {
  std::unique_ptr<Tolm> window = Started();
  folder_.WriteFile("empty.txt", "no reports here\r\n");
  dialogs_->chosen_file = folder_.path() / "empty.txt";
  dialogs_->answers = {true};
  window->findChild<QPushButton*>("Command6")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->JobsDone(); }, 30000));
  dialogs_->messages.clear();
  Click(*window, Command::kUseLastWeather);
  // Without a station no tracking step follows: the load's reason keeps the
  // line, and the Closest line says no station.
  const QLabel& status = *window->findChild<QLabel*>("Status");
  EXPECT_EQ(status.text().toStdString(),
            "No weather is stored yet: load a METAR file first.");
  EXPECT_EQ(window->findChild<QLabel*>("Closest")->text(), "");
  EXPECT_EQ(dialogs_->messages.size(), 1u);
}

// A folder that cannot be written flies on the weather stored before: "Use
// Last Weather" applies it; "Load Metar File" says why it cannot store. The
// window runs in a child that is not root, for whom the permissions hold.
TEST_F(DamagedFolderTest, AReadOnlyFolderFliesOnItsStoredWeather) {
  {
    LoadState state;
    testing::RecordingFrontend frontend;
    frontend.answers.push_back(true);
    LoadEnvironment env{folder_.path(), frontend};
    env.clock = [] { return kSampleHour; };
    ASSERT_TRUE(
        LoadWeatherFile(LoadCommand::ChosenFile(folder_.path() / "sample.txt"),
                        state, env)
            .ok());
  }
  for (const fs::directory_entry& entry :
       fs::directory_iterator(folder_.path())) {
    ASSERT_EQ(::chmod(entry.path().c_str(), 0644), 0);
  }
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0555), 0);
  const struct Writable {
    fs::path folder;
    ~Writable() { ::chmod(folder.c_str(), 0755); }
  } writable{folder_.path()};
  const testing::FolderSnapshot before = Snapshot();

  const auto in_window = [this](Command command) {
    return [this, command] {
      ::alarm(60);  // a window that hangs fails the test instead
      std::unique_ptr<Tolm> window = Started();
      Click(*window, command);
      return window->findChild<QLabel*>("Status")->text().toStdString() +
             " | " + window->session().CurrentStation();
    };
  };
  const Result<std::string> last =
      testing::RunUnprivileged(in_window(Command::kUseLastWeather));
  if (!last.ok()) GTEST_SKIP() << last.error();
  EXPECT_EQ(last.value(), "Weather Engine Active | KATL");
  EXPECT_EQ(testing::RunUnprivileged(in_window(Command::kLoadMetarFile))
                .value_or("(not run)"),
            "The program folder is read-only: new weather cannot be stored "
            "there. | ");
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DamagedFolderTest,
    ::testing::Values(
        DamagedFolderCase{
            "NoDatabaseUseLast", Command::kUseLastWeather,
            [](const fs::path& f) { Remove(f / kDatabaseFileName); }, kMissing,
            "looked for"},
        DamagedFolderCase{
            "NoDatabaseLoad", Command::kLoadMetarFile,
            [](const fs::path& f) { Remove(f / kDatabaseFileName); }, kMissing,
            "looked for"},
        DamagedFolderCase{"DatabaseIsAFolder", Command::kUseLastWeather,
                          [](const fs::path& f) {
                            Remove(f / kDatabaseFileName);
                            fs::create_directory(f / kDatabaseFileName);
                          },
                          kDamaged, "tolmdb.mdb"},
        DamagedFolderCase{"DatabaseIsAPipe", Command::kUseLastWeather, nullptr,
                          kDamaged, "tolmdb.mdb"},
        DamagedFolderCase{"DatabaseOfJunk", Command::kUseLastWeather,
                          [](const fs::path& f) {
                            Overwrite(f / kDatabaseFileName,
                                      std::string(4096, 'x'));
                          },
                          kDamaged, "SQLite code"},
        DamagedFolderCase{
            "TruncatedDatabaseLoad", Command::kLoadMetarFile,
            [](const fs::path& f) { Truncate(f / kDatabaseFileName); },
            kDamaged, "tolmdb.mdb"},
        DamagedFolderCase{"BusyFolderUseLast", Command::kUseLastWeather,
                          [](const fs::path&) {}, kBusy, kFolderBusyReason},
        DamagedFolderCase{"BusyFolderLoad", Command::kLoadMetarFile,
                          [](const fs::path&) {}, kBusy, kFolderBusyReason},
        DamagedFolderCase{
            "WeatherFileIsAFolder", Command::kLoadMetarFile,
            [](const fs::path& f) {
              Remove(f / "sample.txt");
              fs::create_directory(f / "sample.txt");
            },
            "Cannot read the weather file sample.txt: it is a folder, not a "
            "file.",
            "sample.txt"}),
    [](const ::testing::TestParamInfo<DamagedFolderCase>& info) {
      return info.param.name;
    });

// A named pipe in place of a file the window reads at start-up: start-up
// never waits on it, and says which file it could not use.
struct PipeAtStartCase {
  const char* file;
  const char* told;  // a part of the one message
};

void PrintTo(const PipeAtStartCase& c, std::ostream* out) { *out << c.file; }

class PipeAtStartTest : public ::testing::TestWithParam<PipeAtStartCase>,
                        protected WindowOnFolder {};

TEST_P(PipeAtStartTest, StartUpSaysWhichFile) {
  const PipeAtStartCase& c = GetParam();
  fs::remove(folder_.path() / c.file);
  testing::FifoGuard pipe({folder_.path() / c.file});
  const testing::FolderSnapshot before = Snapshot();
  std::unique_ptr<Tolm> window = Started();
  EXPECT_FALSE(pipe.released()) << "start-up waited on the pipe";
  ASSERT_EQ(dialogs_->messages.size(), 1u);
  EXPECT_NE(dialogs_->messages[0].text.find(c.told), std::string::npos)
      << dialogs_->messages[0].text;
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PipeAtStartTest,
    ::testing::Values(PipeAtStartCase{"temps.txt", "temps.txt"},
                      PipeAtStartCase{"winds.txt", "winds.txt"},
                      PipeAtStartCase{
                          "vantrel.cfg",
                          "There was an error during the initialization"}),
    [](const ::testing::TestParamInfo<PipeAtStartCase>& info) {
      std::string name = info.param.file;
      name[name.find('.')] = '_';
      return name;
    });

// Start-up removes the part files a download cut off by a crash left, but
// not while another program's download holds the folder, and never a file
// the user keeps under a name alike, even with a part file's mode.
TEST_F(DamagedFolderTest, StartUpRemovesThePartFilesACrashLeft) {
  const fs::path left = folder_.path() / ".tolm.txt.part-Xy12Zq";
  const fs::path kept = folder_.path() / "tolm.txt.backup";
  folder_.WriteFile(".tolm.txt.part-Xy12Zq", "KATL 161152Z 00000KT 10SM");
  folder_.WriteFile("tolm.txt.backup", "KATL 161152Z 00000KT 10SM");
  ASSERT_EQ(::chmod(left.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
  {
    const Result<FolderLock> other = FolderLock::TryTake(folder_.path());
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.value().Record(left.filename().string()).ok());
    std::unique_ptr<Tolm> window = Started();
    EXPECT_TRUE(fs::exists(left)) << "another download's own part file";
  }
  std::unique_ptr<Tolm> window = Started();
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
}  // namespace vantrel
