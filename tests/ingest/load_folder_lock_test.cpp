// The load and the program folder's lock, and the downloaded file a download
// hands the load in place of tolm.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/folder_lock.h"
#include "core/text_lines.h"
#include "ingest/load_weather_file.h"
#include "ingest/temp_weather_db.h"
#include "testing/failure_kind.h"
#include "testing/recording_frontend.h"
#include "testing/scripted_random.h"
#include "weatherdb/sqlite.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::RecordingFrontend;
using testing::ScriptedRandom;

// Both stations are in the table SetUp fills, so a load that completes with this text stores two
// rows.
constexpr const char* kReports =
    "KATL 161152Z 18010KT 10SM FEW050 SCT250 22/10 A2992\r\n"
    "EGLL 161150Z 24015G25KT 9999 -RA BKN012 OVC020 12/10 Q1008\r\n";

class LoadFolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.AddStations({{"KATL", 313, true, "3339N", "08426W"},
                       {"EGLL", 25, true, "5129N", "00027W"}});
  }

  Result<LoadedWeather> Load(const LoadCommand& command,
                             const FolderLock* held = nullptr,
                             fs::path downloaded = {}) {
    LoadEnvironment env{temp_.folder(), frontend_, &random_};
    env.folder_lock = held;
    env.downloaded_file = std::move(downloaded);
    LoadState state;
    return LoadWeatherFile(command, state, env);
  }

  // The stream is a temporary, so it is flushed and closed when the statement ends and the load
  // finds the whole text on disk.
  void Write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  testing::TempWeatherDb temp_;
  RecordingFrontend frontend_;
  ScriptedRandom random_ = ScriptedRandom::Always(0.5f);
};

TEST_F(LoadFolderLockTest,
       ALoadWhileTheFolderIsHeldIsRefusedAndChangesNothing) {
  const fs::path file = temp_.folder() / "chosen.txt";
  Write(file, kReports);
  const Result<FolderLock> held = FolderLock::TryTake(temp_.folder());
  ASSERT_TRUE(held.ok());
  for (const bool use_last : {false, true}) {
    frontend_.answers = {true};
    const Result<LoadedWeather> result = Load(
        use_last ? LoadCommand::LastWeather() : LoadCommand::ChosenFile(file));
    EXPECT_EQ(FailureKind(result), ErrorKind::kBusy);
    EXPECT_EQ(result.detail(), kFolderBusyReason);
    EXPECT_TRUE(frontend_.questions.empty()) << "refused before asking";
    EXPECT_EQ(frontend_.LastStatus(),
              "Another load or download of this program folder is running; "
              "the new load was not started.");
  }
  EXPECT_EQ(temp_.WeatherRows(), 0);
}

TEST_F(LoadFolderLockTest, ALoadHoldsTheFolderOnlyWhileItRuns) {
  const fs::path file = temp_.folder() / "chosen.txt";
  Write(file, kReports);
  class CheckingFrontend : public RecordingFrontend {
   public:
    fs::path folder;
    bool free_while_asked = true;
    bool AskYesNo(std::string_view title, std::string_view text) override {
      free_while_asked = FolderLock::TryTake(folder).ok();
      return RecordingFrontend::AskYesNo(title, text);
    }
  } frontend;
  frontend.folder = temp_.folder();
  frontend.answers = {true};
  LoadState state;
  const Result<LoadedWeather> result =
      LoadWeatherFile(LoadCommand::ChosenFile(file), state,
                      LoadEnvironment{temp_.folder(), frontend});
  EXPECT_TRUE(result.ok());
  EXPECT_FALSE(frontend.free_while_asked);
  EXPECT_TRUE(FolderLock::TryTake(temp_.folder()).ok());
}

// A download holds the lock itself and hands the load its part file; the
// load reads that.
TEST_F(LoadFolderLockTest, ADownloadLoadReadsTheFileItIsHandedUnderItsLock) {
  const fs::path part = temp_.folder() / "tolm.txt.Ab12Cd";
  Write(part, kReports);
  Write(temp_.folder() / "tolm.txt", "the previous document\r\n");
  const Result<FolderLock> held = FolderLock::TryTake(temp_.folder());
  ASSERT_TRUE(held.ok());
  const Result<LoadedWeather> result =
      Load(LoadCommand::Downloaded(), &held.value(), part);
  EXPECT_TRUE(result.ok()) << result.detail();
  EXPECT_EQ(temp_.WeatherRows(), 2);
  EXPECT_EQ(ReadWholeFile(temp_.folder() / "tolm.txt").value_or(""),
            "the previous document\r\n");
}

// A download puts its document in place of tolm.txt just before the load
// commits: when that fails the load rolls back; when the commit fails after
// it, the load says that tolm.txt and the weather now differ.
TEST_F(LoadFolderLockTest, TheStepBeforeTheCommitDecidesWhetherItCommits) {
  const fs::path file = temp_.folder() / "chosen.txt";
  Write(file, "KATL 161152Z 18010KT 10SM FEW050 SCT250 22/10 A2992\r\n");
  const LoadCommand command = LoadCommand::Downloaded();
  ASSERT_TRUE(Load(command, nullptr, file).ok());
  Write(file, kReports);
  std::optional<Database> reader;
  std::optional<Statement> reading;
  const struct {
    const char* name;
    std::function<Result<void>()> step;
    const char* reason_start;
  } cases[] = {
      {"the step fails", [] { return Result<void>(Error("no room")); },
       "The weather was not replaced: no room."},
      {"the commit fails after it",
       [&]() -> Result<void> {
         // A reader in the middle of its read holds the commit off.
         reader.emplace(temp_.database(), Database::Mode::kReadOnly);
         reader->Execute("BEGIN");
         reading.emplace(reader->Prepare("SELECT ID FROM Weather"));
         reading->Step();
         return {};
       },
       "tolm.txt holds the new document, but its weather could not be "
       "stored"},
  };
  for (const auto& c : cases) {
    LoadEnvironment env{temp_.folder(), frontend_, &random_};
    env.downloaded_file = file;
    env.before_commit = c.step;
    LoadState state;
    const Result<LoadedWeather> result = LoadWeatherFile(command, state, env);
    reading.reset();
    reader.reset();
    EXPECT_EQ(FailureKind(result), ErrorKind::kFailed) << c.name;
    EXPECT_EQ(result.error().rfind(c.reason_start, 0), 0u)
        << c.name << ": " << result.error();
    EXPECT_EQ(temp_.WeatherRows(), 1) << c.name;
  }
}

TEST_F(LoadFolderLockTest, OnlyALoadThatCompletesChangesTheWeather) {
  const fs::path file = temp_.folder() / "chosen.txt";
  const struct {
    const char* text;
    bool from_download;
    std::optional<ErrorKind> outcome;
  } cases[] = {
      {kReports, false, std::nullopt},
      {kReports, true, std::nullopt},
      // A file without a report of a known station rolls back, whether the
      // user confirmed it or it was downloaded.
      {"no report here\r\n", false, ErrorKind::kNotFound},
      {"no report here\r\n", true, ErrorKind::kNotFound},
      {"ZZZZ 161151Z 31015KT 10SM CLR 08/M04 A3012\r\n", false,
       ErrorKind::kNotFound},
  };
  for (const auto& c : cases) {
    Write(file, c.text);
    frontend_.answers = {true};
    const Result<LoadedWeather> result =
        Load(c.from_download ? LoadCommand::Downloaded()
                             : LoadCommand::ChosenFile(file),
             nullptr, file);
    EXPECT_EQ(FailureKind(result), c.outcome) << c.text << c.from_download;
    // The two reports of the first load stay: a load that ends early rolls
    // back, and the download brings nothing newer.
    EXPECT_EQ(temp_.WeatherRows(), 2) << c.text << c.from_download;
  }
}

}  // namespace
}  // namespace vantrel
