#include "ingest/load_weather_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/text_lines.h"
#include "ingest/temp_weather_db.h"
#include "testing/numbered.h"
#include "testing/recording_frontend.h"
#include "testing/scripted_random.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::RecordingFrontend;
using testing::ScriptedRandom;

constexpr const char* kModifyQuestion =
    "Proceed?: Are you sure you want to modify the Weather Database?";
constexpr const char* kReuseQuestion =
    "Proceed?: Are you sure you want to use the last weather loaded?";
constexpr const char* kNoWeatherStart = "No weather has been loaded. ";
constexpr const char* kNoWeatherText =
    "No weather has been loaded. You must select a METAR text file downloaded "
    "from the internet and choose Update Weather or load a flight plan that "
    "contains custom weather. Also confirm that your text file contains "
    "weather reports.";

// Header, blank, SPECI and continuation lines among the reports; KATL
// reports twice; LF line ends.
constexpr const char* kMetarFile =
    "2026/12/16 12:00\n"
    "METAR KATL 161152Z 18010KT 10SM FEW050 SCT250 22/10 A2992 RMK AO2\n"
    "EGLL 161150Z 24015G25KT 9999 -RA BKN012 OVC020 12/10 Q1008\n"
    "\n"
    "SPECI KJFK 161151Z 31015KT 10SM CLR 08/M04 A3012\n"
    "  KJFK 161151Z 31015KT 10SM CLR 08/M04 A3012\n"
    "K\";X 161151Z 31015KT 10SM CLR 08/M04 A3012\n"
    "KATL 161252Z 20012KT 10SM CLR 25/10 A2990\n";

void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadFile(const fs::path& path) {
  return ReadWholeFile(path).value_or("(missing)");
}

struct StoredWeather {
  std::string ID;
  int64_t t0Deg, t0Alt, w3Top, t1alt;
  bool operator==(const StoredWeather&) const = default;
};

class LoadWeatherFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.AddStations({{"KATL", 313, true, "3339N", "08426W"},
                       {"EGLL", 25, true, "5129N", "00027W"},
                       {"KJFK", 4, true, "4038N", "07346W"},
                       {"K\";X", 100, true, "1000S", "02000E"}});
    file_ = temp_.folder() / "metar.txt";
  }

  LoadResult Load(LoadState& state, RecordingFrontend& frontend) {
    return LoadWeatherFile(state,
                           LoadEnvironment{temp_.folder(), frontend, &random_});
  }

  // Loads `text` from file_, answering Yes.
  LoadResult LoadText(LoadState& state, std::string_view text,
                      RecordingFrontend& frontend) {
    WriteFile(file_, text);
    state.WeatherFileName = file_;
    frontend.answers.push_back(true);
    return Load(state, frontend);
  }

  std::vector<StoredWeather> Weather() {
    Database db(temp_.database());
    Statement rows = db.Prepare(
        "SELECT ID, t0Deg, t0Alt, w3Top, t1alt FROM Weather ORDER BY rowid");
    std::vector<StoredWeather> weather;
    while (rows.Step()) {
      weather.push_back({rows.ColumnText(0), rows.ColumnInt(1),
                         rows.ColumnInt(2), rows.ColumnInt(3),
                         rows.ColumnInt(4)});
    }
    return weather;
  }

  static std::vector<std::string> Ids(const StationList& list) {
    std::vector<std::string> ids;
    for (const StationEntry& entry : list.entries) ids.push_back(entry.ID);
    return ids;
  }

  testing::TempWeatherDb temp_;
  fs::path file_;
  ScriptedRandom random_ = ScriptedRandom::Always(0.5f);
};

TEST_F(LoadWeatherFileTest, LoadsAnLfFileEndToEnd) {
  LoadState state;
  RecordingFrontend frontend;
  const LoadResult result = LoadText(state, kMetarFile, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kCompleted) << result.error;
  EXPECT_TRUE(result.start_tracking);
  EXPECT_EQ(frontend.questions, std::vector<std::string>{kModifyQuestion});
  EXPECT_TRUE(frontend.messages.empty());
  EXPECT_EQ(frontend.LastStatus(), "Done Processing 3 stations.");

  // One row per station, the later KATL report last; heights above sea level
  // (313 m is 1026 ft) and temperatures in Fahrenheit.
  EXPECT_EQ(Weather(),
            (std::vector<StoredWeather>{{"EGLL", 53, 82, 80082, 20000},
                                        {"K\";X", 46, 328, 80328, 20000},
                                        {"KATL", 77, 1026, 81026, 20000}}));

  EXPECT_EQ(Ids(state.station_list),
            (std::vector<std::string>{"EGLL", "K\";X", "KATL"}));
  EXPECT_EQ(FindClosestStation(state.station_list, -10, 20, frontend),
            "K\";X - Name of K\";X");
  EXPECT_EQ(FindClosestStation(state.station_list, 33.6, -84.4, frontend),
            "KATL - Name of KATL");

  const std::string rewritten = ReadFile(file_);
  EXPECT_EQ(SplitLines(rewritten, LineEnds::kCrOrCrLf).size(), 8u);
  EXPECT_EQ(rewritten.substr(0, 18), "2026/12/16 12:00\r\n");
  EXPECT_FALSE(fs::exists(temp_.folder() / "tolmtmp.txt"));
}

TEST_F(LoadWeatherFileTest, UseLastWeatherRebuildsTheListAfterARestart) {
  {
    LoadState first_run;
    RecordingFrontend frontend;
    ASSERT_EQ(LoadText(first_run, kMetarFile, frontend).outcome,
              LoadOutcome::kCompleted);
  }
  const std::vector<StoredWeather> stored = Weather();
  LoadState restarted;
  restarted.UseLastWeather = true;
  RecordingFrontend frontend;
  frontend.answers.push_back(true);
  const LoadResult result = Load(restarted, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kCompleted) << result.error;
  EXPECT_TRUE(result.start_tracking);
  EXPECT_EQ(frontend.questions, std::vector<std::string>{kReuseQuestion});
  EXPECT_EQ(frontend.LastStatus(), "Loading Weather.");
  EXPECT_EQ(Weather(), stored) << "the stored rows are used as they are";
  EXPECT_EQ(Ids(restarted.station_list),
            (std::vector<std::string>{"EGLL", "K\";X", "KATL"}));
}

TEST_F(LoadWeatherFileTest, UseLastWeatherWithNothingStoredSaysSo) {
  LoadState state;
  state.UseLastWeather = true;
  RecordingFrontend frontend;
  frontend.answers.push_back(true);
  const LoadResult result = Load(state, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kNoWeather);
  EXPECT_FALSE(result.start_tracking);
  ASSERT_EQ(frontend.messages.size(), 1u);
  EXPECT_EQ(frontend.messages[0].title, "Vantrel");
  EXPECT_EQ(frontend.messages[0].text.rfind(kNoWeatherStart, 0), 0u);
}

TEST_F(LoadWeatherFileTest, AnsweringNoLeavesTheWeatherButTheFileIsRepaired) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_EQ(LoadText(state, kMetarFile, first).outcome,
            LoadOutcome::kCompleted);
  const std::vector<StoredWeather> stored = Weather();

  WriteFile(file_, "KJFK 161151Z 31015KT 10SM CLR 08/M04 A3012\n");
  RecordingFrontend frontend;
  frontend.answers.push_back(false);
  const LoadResult result = Load(state, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kDeclined);
  EXPECT_FALSE(result.start_tracking);
  EXPECT_EQ(Weather(), stored);
  EXPECT_EQ(state.station_list.entries.size(), 3u);
  EXPECT_EQ(ReadFile(file_), "KJFK 161151Z 31015KT 10SM CLR 08/M04 A3012\r\n");
}

TEST_F(LoadWeatherFileTest, AConfirmedEmptyFileEmptiesTheTable) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_EQ(LoadText(state, kMetarFile, first).outcome,
            LoadOutcome::kCompleted);

  RecordingFrontend frontend;
  const LoadResult result = LoadText(state, "", frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kNoWeather);
  EXPECT_FALSE(result.start_tracking);
  EXPECT_TRUE(Weather().empty());
  ASSERT_EQ(frontend.messages.size(), 1u);
  EXPECT_EQ(frontend.messages[0].title, "Vantrel");
  EXPECT_EQ(frontend.messages[0].text, kNoWeatherText);
  EXPECT_EQ(state.station_list.entries.size(), 3u)
      << "the list of the last completed load stays";
  EXPECT_EQ(ReadFile(file_), "");
}

TEST_F(LoadWeatherFileTest, ADownloadAsksNothingAndTellsNothing) {
  LoadState state;
  state.FromDownload = true;
  RecordingFrontend frontend;
  EXPECT_EQ(Load(state, frontend).outcome, LoadOutcome::kFailed)
      << "no tolm.txt to repair";
  WriteFile(temp_.folder() / "tolm.txt", "no reports here\n");
  EXPECT_EQ(Load(state, frontend).outcome, LoadOutcome::kNoWeather);
  WriteFile(temp_.folder() / "tolm.txt", kMetarFile);
  const LoadResult result = Load(state, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kCompleted);
  EXPECT_TRUE(result.start_tracking);
  EXPECT_TRUE(frontend.questions.empty());
  EXPECT_TRUE(frontend.messages.empty());
  EXPECT_EQ(Weather().size(), 3u);
}

TEST_F(LoadWeatherFileTest, ADownloadWithoutReportsKeepsThePreviousWeather) {
  LoadState state;
  state.FromDownload = true;
  RecordingFrontend frontend;
  WriteFile(temp_.folder() / "tolm.txt", kMetarFile);
  ASSERT_EQ(Load(state, frontend).outcome, LoadOutcome::kCompleted);
  const std::vector<StoredWeather> before = Weather();
  for (const char* page :
       {"<html><body>Service unavailable</body></html>\r\n", ""}) {
    WriteFile(temp_.folder() / "tolm.txt", page);
    const LoadResult result = Load(state, frontend);
    EXPECT_EQ(result.outcome, LoadOutcome::kNoWeather);
    EXPECT_FALSE(result.start_tracking);
    EXPECT_EQ(Weather(), before) << "after \"" << page << "\"";
    EXPECT_EQ(state.station_list.entries.size(), 3u);
  }
  EXPECT_TRUE(frontend.messages.empty());
}

TEST_F(LoadWeatherFileTest, AMissingFileEndsTheLoadQuietly) {
  LoadState state;
  state.WeatherFileName = temp_.folder() / "no-such-file.txt";
  RecordingFrontend frontend;
  frontend.answers.push_back(true);
  const LoadResult result = Load(state, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kFailed);
  EXPECT_FALSE(result.start_tracking);
  EXPECT_TRUE(frontend.questions.empty());
  EXPECT_TRUE(frontend.messages.empty());
}

TEST_F(LoadWeatherFileTest, AFileThatIsNotRewrittenIsLoadedConverted) {
  // A second name keeps the file from being replaced by a converted copy.
  WriteFile(file_, "");
  fs::create_hard_link(file_, temp_.folder() / "second.txt");
  LoadState state;
  RecordingFrontend frontend;
  const LoadResult result = LoadText(state, kMetarFile, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kCompleted) << result.error;
  EXPECT_EQ(Weather().size(), 3u);
  EXPECT_EQ(ReadFile(file_), kMetarFile);
}

TEST_F(LoadWeatherFileTest, ADeviceIsRefusedBeforeTheQuestion) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_EQ(LoadText(state, kMetarFile, first).outcome,
            LoadOutcome::kCompleted);
  const std::vector<StoredWeather> stored = Weather();

  state.WeatherFileName = "/dev/null";
  RecordingFrontend frontend;
  frontend.answers.push_back(true);
  const LoadResult result = Load(state, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kFailed);
  EXPECT_EQ(result.error,
            "cannot read /dev/null: it is a device, not a weather file");
  EXPECT_TRUE(frontend.questions.empty());
  EXPECT_EQ(Weather(), stored);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(LoadWeatherFileTest, OldRowsThatCannotBeDeletedEndTheLoadWithAMessage) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_EQ(LoadText(state, kMetarFile, first).outcome,
            LoadOutcome::kCompleted);
  const std::vector<StoredWeather> stored = Weather();
  {
    Database db(temp_.database());
    db.Execute(
        "CREATE TRIGGER KeepWeather BEFORE DELETE ON Weather "
        "BEGIN SELECT RAISE(ABORT, 'the rows are locked'); END");
  }
  RecordingFrontend frontend;
  const LoadResult result = LoadText(state, kMetarFile, frontend);
  EXPECT_EQ(result.outcome, LoadOutcome::kFileError);
  EXPECT_FALSE(result.start_tracking);
  ASSERT_EQ(frontend.messages.size(), 1u);
  EXPECT_EQ(frontend.messages[0].title,
            "Weather File " + file_.string() + "  -- ERROR");
  EXPECT_EQ(frontend.messages[0].text, "the rows are locked");
  EXPECT_EQ(frontend.messages[0].icon, MessageIcon::kWarning);
  EXPECT_EQ(Weather(), stored);
}

// Sets the load's cancel token at the first progress point after a status
// text that begins with `after` has been shown, or after the question when
// `after` is empty.
class CancellingFrontend : public RecordingFrontend {
 public:
  CancellingFrontend(CancelToken& cancel, std::string after)
      : cancel_(cancel), after_(std::move(after)) {}
  void ShowStatus(std::string_view text) override {
    RecordingFrontend::ShowStatus(text);
    if (!after_.empty() && text.substr(0, after_.size()) == after_) {
      armed_ = true;
    }
  }
  bool AskYesNo(std::string_view title, std::string_view text) override {
    if (after_.empty()) armed_ = true;
    return RecordingFrontend::AskYesNo(title, text);
  }
  void ServePendingEvents() override {
    RecordingFrontend::ServePendingEvents();
    if (armed_) cancel_.Cancel();
  }

 private:
  CancelToken& cancel_;
  std::string after_;
  bool armed_ = false;
};

TEST_F(LoadWeatherFileTest, ACancelledLoadStopsAtItsNextProgressPoint) {
  struct Case {
    const char* name;
    bool use_last;
    const char* cancel_after;  // nullptr: cancelled before it starts
    LoadOutcome outcome;
    bool new_weather;
  };
  const Case cases[] = {
      {"before it starts", false, nullptr, LoadOutcome::kCancelled, false},
      {"first pass", false, "", LoadOutcome::kCancelled, false},
      {"second pass", false, "Processing", LoadOutcome::kCancelled, false},
      // Committed: the list always follows the new weather.
      {"station list", false, "Loading Weather.", LoadOutcome::kCompleted,
       true},
      {"last weather", true, "Loading Weather.", LoadOutcome::kCancelled,
       false},
  };
  const std::string second_file =
      "K\";X 161151Z 31015KT 10SM CLR 08/M04 A3012\n"
      "KATL 161252Z 20012KT 10SM CLR 25/10 A2990\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadState state;
    RecordingFrontend first;
    ASSERT_EQ(LoadText(state, kMetarFile, first).outcome,
              LoadOutcome::kCompleted);
    const std::vector<StoredWeather> stored = Weather();
    const std::vector<std::string> listed = Ids(state.station_list);

    CancelToken cancel;
    if (c.cancel_after == nullptr) cancel.Cancel();
    CancellingFrontend frontend(cancel, c.cancel_after ? c.cancel_after : "");
    frontend.answers.push_back(true);
    WriteFile(file_, second_file);
    state.UseLastWeather = c.use_last;
    LoadEnvironment env{temp_.folder(), frontend, &random_};
    env.cancel = &cancel;
    const LoadResult result = LoadWeatherFile(state, env);

    EXPECT_EQ(result.outcome, c.outcome) << result.error;
    EXPECT_EQ(result.start_tracking, c.new_weather);
    EXPECT_TRUE(frontend.messages.empty());
    EXPECT_EQ(frontend.questions.size(), c.cancel_after ? 1u : 0u);
    if (c.new_weather) {
      EXPECT_NE(Weather(), stored);
      EXPECT_EQ(Ids(state.station_list),
                (std::vector<std::string>{"K\";X", "KATL"}));
    } else {
      EXPECT_EQ(Weather(), stored);
      EXPECT_EQ(Ids(state.station_list), listed);
      for (const std::string& status : frontend.statuses) {
        EXPECT_EQ(status.rfind("Done Processing", 0), std::string::npos);
      }
    }
  }
}

// Reads the database on a connection of its own whenever events run, as
// another program (vantrelctl closest) may while a load runs.
class ReadingFrontend : public RecordingFrontend {
 public:
  explicit ReadingFrontend(fs::path database)
      : database_(std::move(database)) {}
  void ServePendingEvents() override {
    RecordingFrontend::ServePendingEvents();
    Database db(database_, Database::Mode::kReadOnly);
    Statement count = db.Prepare("SELECT COUNT(*) FROM weather");
    count.Step();
    rows_seen.push_back(count.ColumnInt(0));
  }
  std::vector<int64_t> rows_seen;

 private:
  fs::path database_;
};

TEST_F(LoadWeatherFileTest, OtherConnectionsReadThePreviousWeatherMeanwhile) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_EQ(LoadText(state, kMetarFile, first).outcome,
            LoadOutcome::kCompleted);
  std::string many;
  for (int i = 0; i < 250; ++i) {
    many += testing::Numbered("K", 100 + i) + " 161151Z 31015KT 10SM 08/M04\n";
  }
  WriteFile(file_, many);
  ReadingFrontend frontend(temp_.database());
  frontend.answers.push_back(true);
  const LoadResult result = LoadWeatherFile(
      state, LoadEnvironment{temp_.folder(), frontend, &random_});
  EXPECT_EQ(result.outcome, LoadOutcome::kNoWeather)
      << "none of these stations is in Stations";
  ASSERT_GT(frontend.rows_seen.size(), 250u);
  for (const int64_t rows : frontend.rows_seen) EXPECT_EQ(rows, 3);
  EXPECT_EQ(temp_.WeatherRows(), 250);
}

// Ends the process in the middle of the second pass, as a crash or a kill
// would.
class DyingFrontend : public RecordingFrontend {
 public:
  void ServePendingEvents() override {
    if (LastStatus().rfind("Processing", 0) == 0) _exit(3);
  }
};

TEST_F(LoadWeatherFileTest, AProcessKilledMidLoadLeavesThePreviousWeather) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_EQ(LoadText(state, kMetarFile, first).outcome,
            LoadOutcome::kCompleted);
  const std::vector<StoredWeather> stored = Weather();

  std::string many;
  for (int i = 0; i < 300; ++i) {
    many += testing::Numbered("K", 100 + i) + " 161151Z 31015KT 10SM 08/M04\n";
  }
  WriteFile(file_, many);
  EXPECT_EXIT(
      {
        DyingFrontend frontend;
        frontend.answers.push_back(true);
        LoadWeatherFile(state,
                        LoadEnvironment{temp_.folder(), frontend, &random_});
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(Weather(), stored);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// However much of a large load spills to the file before it commits, the
// previous weather stays readable: the database keeps a write-ahead log.
TEST_F(LoadWeatherFileTest, ALoadLeavesTheDatabaseInWriteAheadLogMode) {
  LoadState state;
  RecordingFrontend frontend;
  ASSERT_EQ(LoadText(state, kMetarFile, frontend).outcome,
            LoadOutcome::kCompleted);
  Database db(temp_.database(), Database::Mode::kReadOnly);
  Statement mode = db.Prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.Step());
  EXPECT_EQ(mode.ColumnText(0), "wal");
}

}  // namespace
}  // namespace vantrel
