/*
 * Runs whole weather loads against a temporary folder and SQLite database, with a recording
 * frontend in place of a user. A test writes a report file, queues an answer, calls
 * LoadWeatherFile through the fixture, then compares the result's kind and texts, the questions
 * and messages shown, the stored rows and the station list. Many tests load a good file first and
 * keep its rows as a baseline, so that a refused, cancelled, failed or killed load can be shown to
 * change nothing. Later suites repeat this over line ends, damaged databases and a folder without
 * write permission.
 */
#include "ingest/load_weather_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text_lines.h"
#include "ingest/temp_weather_db.h"
#include "testing/failure_kind.h"
#include "testing/folder_snapshot.h"
#include "testing/numbered.h"
#include "testing/recording_frontend.h"
#include "testing/scripted_random.h"
#include "testing/unprivileged.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::RecordingFrontend;
using testing::ScriptedRandom;

// The frontend records a question as its title, a colon and its text in one string, so these
// constants must match both parts to the letter.
constexpr const char* kModifyQuestion =
    "Proceed?: Are you sure you want to modify the Weather Database?";
constexpr const char* kReuseQuestion =
    "Proceed?: Are you sure you want to use the last weather loaded?";
// The opening words of kNoWeatherText. The test of an empty database compares only this much,
// while the test of a picked file compares the full text.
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

// Binary mode keeps CR, LF and NUL bytes exactly as given, which the line end cases and the byte
// comparisons depend on. An existing file is emptied first, and the stream is flushed and closed
// on return, before a load opens the file.
void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A file that cannot be read gives the text "(missing)", so a comparison fails with a readable
// value instead of stopping the test.
std::string ReadFile(const fs::path& path) {
  return ReadWholeFile(path).value_or("(missing)");
}

// A few columns of one Weather row, enough to tell one load's rows from another's. The defaulted
// comparison lets whole tables be compared as vectors, row order included.
struct StoredWeather {
  std::string ID;
  int64_t t0Deg, t0Alt, w3Top, t1alt;
  bool operator==(const StoredWeather&) const = default;
};

class LoadWeatherFileTest : public ::testing::Test {
 protected:
  // Elevations are in metres and positions in degrees and minutes, so 3339N is 33 + 39/60 = 33.65
  // degrees. The quote and semicolon in K";X would break an SQL statement that had the ID pasted
  // into its text. Only the path of the report file is set here; each test writes the file itself.
  void SetUp() override {
    temp_.AddStations({{"KATL", 313, true, "3339N", "08426W"},
                       {"EGLL", 25, true, "5129N", "00027W"},
                       {"KJFK", 4, true, "4038N", "07346W"},
                       {"K\";X", 100, true, "1000S", "02000E"}});
    file_ = temp_.folder() / "metar.txt";
  }

  // Runs one load in the temporary folder without a cancel token. Tests that need a token or
  // another frontend type build their own LoadEnvironment. The state is the caller's, so a second
  // call with the same state shows what a load does to an existing station list.
  Result<LoadedWeather> Load(const LoadCommand& command, LoadState& state,
                             RecordingFrontend& frontend) {
    return LoadWeatherFile(command, state,
                           LoadEnvironment{temp_.folder(), frontend, &random_});
  }

  // Loads `text` from file_, answering Yes.
  Result<LoadedWeather> LoadText(LoadState& state, std::string_view text,
                                 RecordingFrontend& frontend) {
    // The file is rewritten on each call, so a test that wants other content for its next load
    // must write it after this helper and then call Load.
    WriteFile(file_, text);
    frontend.answers.push_back(true);
    return Load(LoadCommand::ChosenFile(file_), state, frontend);
  }

  // Reads the table on a connection of its own, so it sees only what was committed. Ordering by
  // rowid makes the order in which rows were stored part of each comparison.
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

  // Keeps the list's own order, so that it can be compared with the order of the stored rows.
  static std::vector<std::string> Ids(const StationList& list) {
    std::vector<std::string> ids;
    for (const StationEntry& entry : list.entries) ids.push_back(entry.ID);
    return ids;
  }

  testing::TempWeatherDb temp_;
  fs::path file_;
  // Scripted numbers stand in for chance, so that exact rows can be expected.
  ScriptedRandom random_ = ScriptedRandom::Always(0.5f);
};

// Follows a good file from the question to the closest station search. KJFK is a known station but
// gets no row, since its reports stand only on a SPECI line and an indented line. That leaves the
// three stations the last status counts.
TEST_F(LoadWeatherFileTest, LoadsAnLfFileEndToEnd) {
  LoadState state;
  RecordingFrontend frontend;
  const Result<LoadedWeather> result = LoadText(state, kMetarFile, frontend);
  EXPECT_TRUE(result.ok()) << result.detail();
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
  // The point is exactly the position of K";X, 1000S 02000E, given as signed degrees with south
  // and west negative.
  EXPECT_EQ(FindClosestStation(state.station_list, -10, 20, frontend),
            "K\";X - Name of K\";X");
  // KATL lies at 33.65, -84.43, so this point is near it but not on it, and the search has to
  // measure distance rather than match.
  EXPECT_EQ(FindClosestStation(state.station_list, 33.6, -84.4, frontend),
            "KATL - Name of KATL");

  EXPECT_EQ(ReadFile(file_), kMetarFile) << "the file is only read";
  // No working copy of the reports may stay behind in the program folder.
  EXPECT_FALSE(fs::exists(temp_.folder() / "tolmtmp.txt"));
}

// The first state goes out of scope before the second load, so the list can only be rebuilt from
// the database. The list must come back in the order of the stored rows.
TEST_F(LoadWeatherFileTest, UseLastWeatherRebuildsTheListAfterARestart) {
  {
    LoadState first_run;
    RecordingFrontend frontend;
    ASSERT_TRUE(LoadText(first_run, kMetarFile, frontend).ok());
  }
  const std::vector<StoredWeather> stored = Weather();
  LoadState restarted;
  RecordingFrontend frontend;
  frontend.answers.push_back(true);
  const Result<LoadedWeather> result =
      Load(LoadCommand::LastWeather(), restarted, frontend);
  EXPECT_TRUE(result.ok()) << result.detail();
  EXPECT_EQ(frontend.questions, std::vector<std::string>{kReuseQuestion});
  EXPECT_EQ(frontend.LastStatus(), "Loading Weather.");
  EXPECT_EQ(Weather(), stored) << "the stored rows are used as they are";
  EXPECT_EQ(Ids(restarted.station_list),
            (std::vector<std::string>{"EGLL", "K\";X", "KATL"}));
}

// The fixture starts with stations but no weather. Agreeing to reuse it must end in kNotFound and
// one message, not in a success with an empty list.
TEST_F(LoadWeatherFileTest, UseLastWeatherWithNothingStoredSaysSo) {
  LoadState state;
  RecordingFrontend frontend;
  frontend.answers.push_back(true);
  const Result<LoadedWeather> result =
      Load(LoadCommand::LastWeather(), state, frontend);
  EXPECT_EQ(FailureKind(result), ErrorKind::kNotFound);
  ASSERT_EQ(frontend.messages.size(), 1u);
  EXPECT_EQ(frontend.messages[0].title, "Vantrel");
  EXPECT_EQ(frontend.messages[0].text.rfind(kNoWeatherStart, 0), 0u);
}

TEST_F(LoadWeatherFileTest, AnsweringNoLeavesTheWeatherAndTheFile) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_TRUE(LoadText(state, kMetarFile, first).ok());
  const std::vector<StoredWeather> stored = Weather();

  // The file now holds a valid report of a known station, so a load that went on in spite of the
  // No would replace the three rows and be noticed.
  WriteFile(file_, "KJFK 161151Z 31015KT 10SM CLR 08/M04 A3012\n");
  RecordingFrontend frontend;
  frontend.answers.push_back(false);
  const Result<LoadedWeather> result =
      Load(LoadCommand::ChosenFile(file_), state, frontend);
  EXPECT_EQ(FailureKind(result), ErrorKind::kDeclined);
  EXPECT_EQ(Weather(), stored);
  EXPECT_EQ(state.station_list.entries.size(), 3u);
  EXPECT_EQ(ReadFile(file_), "KJFK 161151Z 31015KT 10SM CLR 08/M04 A3012\n");
}

// A picked file that gives no station to track (an empty one, one of
// reports of stations the database does not hold) is refused as a download
// is: the weather stays, and the status line's reason says so.
TEST_F(LoadWeatherFileTest, AConfirmedFileWithoutAKnownStationChangesNothing) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_TRUE(LoadText(state, kMetarFile, first).ok());
  const std::vector<StoredWeather> stored = Weather();

  // Both texts are tried on the same state, so the list of three stations must outlast each
  // refusal. The second text is a well formed report whose only fault is a station that is not in
  // the database.
  for (const char* text :
       {"", "ZZZZ 161151Z 31015KT 10SM CLR 08/M04 A3012\r\n"}) {
    RecordingFrontend frontend;
    const Result<LoadedWeather> result = LoadText(state, text, frontend);
    EXPECT_EQ(FailureKind(result), ErrorKind::kNotFound) << text;
    EXPECT_EQ(result.error(),
              "No weather was loaded: the file holds no weather report of a "
              "known station; the weather stays as it was.");
    EXPECT_EQ(Weather(), stored) << text;
    ASSERT_EQ(frontend.messages.size(), 1u);
    EXPECT_EQ(frontend.messages[0].title, "Vantrel");
    EXPECT_EQ(frontend.messages[0].text, kNoWeatherText);
    EXPECT_EQ(state.station_list.entries.size(), 3u);
    EXPECT_EQ(ReadFile(file_), text);
  }
}

// One frontend serves all three loads and has no answer queued, so the two checks at the end cover
// the failed, the refused and the completed download together. Unlike a picked file, a download
// without reports gives its reason only in the result and shows no message.
TEST_F(LoadWeatherFileTest, ADownloadAsksNothingAndTellsNothing) {
  LoadState state;
  const LoadCommand download = LoadCommand::Downloaded();
  RecordingFrontend frontend;
  const Result<LoadedWeather> missing = Load(download, state, frontend);
  EXPECT_EQ(FailureKind(missing), ErrorKind::kFailed) << "no tolm.txt";
  EXPECT_EQ(missing.error(),
            "Cannot read the weather file tolm.txt: No such file or "
            "directory.");
  WriteFile(temp_.folder() / "tolm.txt", "no reports here\n");
  EXPECT_EQ(FailureKind(Load(download, state, frontend)), ErrorKind::kNotFound);
  WriteFile(temp_.folder() / "tolm.txt", kMetarFile);
  const Result<LoadedWeather> result = Load(download, state, frontend);
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(frontend.questions.empty());
  EXPECT_TRUE(frontend.messages.empty());
  EXPECT_EQ(Weather().size(), 3u);
}

// An error page and an empty file stand for a download that went wrong. Both must give kNotFound
// and keep the rows as well as the list in memory, since the list has to go on matching the table.
TEST_F(LoadWeatherFileTest, ADownloadWithoutReportsKeepsThePreviousWeather) {
  LoadState state;
  const LoadCommand download = LoadCommand::Downloaded();
  RecordingFrontend frontend;
  WriteFile(temp_.folder() / "tolm.txt", kMetarFile);
  ASSERT_TRUE(Load(download, state, frontend).ok());
  const std::vector<StoredWeather> before = Weather();
  for (const char* page :
       {"<html><body>Service unavailable</body></html>\r\n", ""}) {
    WriteFile(temp_.folder() / "tolm.txt", page);
    const Result<LoadedWeather> result = Load(download, state, frontend);
    EXPECT_EQ(FailureKind(result), ErrorKind::kNotFound);
    EXPECT_EQ(Weather(), before) << "after \"" << page << "\"";
    EXPECT_EQ(state.station_list.entries.size(), 3u);
  }
  EXPECT_TRUE(frontend.messages.empty());
}

// The file is checked before the question, so the queued Yes is never used. The error text names
// the file alone, while the detail carries the full path and the system's reason.
TEST_F(LoadWeatherFileTest, AMissingFileEndsTheLoadWithItsReason) {
  LoadState state;
  const LoadCommand command =
      LoadCommand::ChosenFile(temp_.folder() / "no-such-file.txt");
  RecordingFrontend frontend;
  frontend.answers.push_back(true);
  const Result<LoadedWeather> result = Load(command, state, frontend);
  EXPECT_EQ(FailureKind(result), ErrorKind::kFailed);
  EXPECT_EQ(result.error(),
            "Cannot read the weather file no-such-file.txt: No such file or "
            "directory.");
  EXPECT_EQ(result.detail(), "cannot read " + command.WeatherFileName.string() +
                                 ": No such file or directory");
  EXPECT_TRUE(frontend.questions.empty());
  EXPECT_TRUE(frontend.messages.empty());
}

TEST_F(LoadWeatherFileTest, ADeviceIsRefusedBeforeTheQuestion) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_TRUE(LoadText(state, kMetarFile, first).ok());
  const std::vector<StoredWeather> stored = Weather();

  RecordingFrontend frontend;
  frontend.answers.push_back(true);
  const Result<LoadedWeather> result =
      Load(LoadCommand::ChosenFile("/dev/null"), state, frontend);
  EXPECT_EQ(FailureKind(result), ErrorKind::kFailed);
  EXPECT_EQ(result.detail(),
            "cannot read /dev/null: it is a device, not a file");
  EXPECT_TRUE(frontend.questions.empty());
  EXPECT_EQ(Weather(), stored);
  // Had the load replaced the path with a file of its own, /dev/null would no longer be a
  // character device.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(LoadWeatherFileTest, OldRowsThatCannotBeDeletedEndTheLoadWithAMessage) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_TRUE(LoadText(state, kMetarFile, first).ok());
  const std::vector<StoredWeather> stored = Weather();
  {
    Database db(temp_.database());
    // A trigger is part of the database's schema, so it also stops deletes made on the load's
    // connection. It fires once per deleted row and therefore needs the rows of the first load to
    // have an effect. The block ends this connection's life before the next load starts.
    db.Execute(
        "CREATE TRIGGER KeepWeather BEFORE DELETE ON Weather "
        "BEGIN SELECT RAISE(ABORT, 'the rows are locked'); END");
  }
  RecordingFrontend frontend;
  const Result<LoadedWeather> result = LoadText(state, kMetarFile, frontend);
  EXPECT_EQ(FailureKind(result), ErrorKind::kInputOutput);
  // The message carries the text raised by the trigger, with the path of the picked file in its
  // title. The rows checked below must be the old ones, so the failed delete may not leave a half
  // replaced table.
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
  // The token is held by reference and must outlive the frontend. An empty `after` arms at the
  // question instead of at a status.
  CancellingFrontend(CancelToken& cancel, std::string after)
      : cancel_(cancel), after_(std::move(after)) {}
  void ShowStatus(std::string_view text) override {
    RecordingFrontend::ShowStatus(text);
    // The prefix is compared, so "Processing" also matches a status that goes on with further
    // words. A status shorter than the prefix simply does not match.
    if (!after_.empty() && text.substr(0, after_.size()) == after_) {
      armed_ = true;
    }
  }
  bool AskYesNo(std::string_view title, std::string_view text) override {
    if (after_.empty()) armed_ = true;
    return RecordingFrontend::AskYesNo(title, text);
  }
  void ProgressPoint() override {
    RecordingFrontend::ProgressPoint();
    // Arming and cancelling are separate steps: the token is set at the next progress point and
    // not inside the status call. Once armed, the frontend sets it again at each later point,
    // which changes nothing.
    if (armed_) cancel_.Cancel();
  }

 private:
  CancelToken& cancel_;
  std::string after_;
  bool armed_ = false;
};

TEST_F(LoadWeatherFileTest, ACancelledLoadStopsAtItsNextProgressPoint) {
  // The outcome is empty where the load must succeed. An empty `cancel_after` differs from
  // nullptr: the first cancels after the question, the second before the load is called.
  struct Case {
    const char* name;
    bool use_last;
    const char* cancel_after;  // nullptr: cancelled before it starts
    std::optional<ErrorKind> outcome;
    bool new_weather;
  };
  // "Loading Weather." appears twice with opposite results. After a picked file the new rows are
  // already committed, so the load finishes to keep the list in step with them. With the last
  // weather nothing new was stored, so the load can still be cancelled and the old list kept.
  const Case cases[] = {
      {"before it starts", false, nullptr, ErrorKind::kCancelled, false},
      {"first pass", false, "", ErrorKind::kCancelled, false},
      {"second pass", false, "Processing", ErrorKind::kCancelled, false},
      // Committed: the list always follows the new weather.
      {"station list", false, "Loading Weather.", std::nullopt, true},
      {"last weather", true, "Loading Weather.", ErrorKind::kCancelled, false},
  };
  const std::string second_file =
      "K\";X 161151Z 31015KT 10SM CLR 08/M04 A3012\n"
      "KATL 161252Z 20012KT 10SM CLR 25/10 A2990\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadState state;
    RecordingFrontend first;
    // The good file is loaded again for each case, because the station list case leaves only two
    // rows in the table they share.
    ASSERT_TRUE(LoadText(state, kMetarFile, first).ok());
    const std::vector<StoredWeather> stored = Weather();
    const std::vector<std::string> listed = Ids(state.station_list);

    CancelToken cancel;
    // With nullptr the token is already set when the load begins, so no question is expected. The
    // other cases each expect one.
    if (c.cancel_after == nullptr) cancel.Cancel();
    CancellingFrontend frontend(cancel, c.cancel_after ? c.cancel_after : "");
    frontend.answers.push_back(true);
    // Written after the baseline load, since LoadText has just put kMetarFile there. It holds two
    // stations instead of three, so old and new weather cannot be confused.
    WriteFile(file_, second_file);
    LoadEnvironment env{temp_.folder(), frontend, &random_};
    env.cancel = &cancel;
    const Result<LoadedWeather> result =
        LoadWeatherFile(c.use_last ? LoadCommand::LastWeather()
                                   : LoadCommand::ChosenFile(file_),
                        state, env);

    EXPECT_EQ(FailureKind(result), c.outcome) << result.detail();
    EXPECT_EQ(result.ok(), c.new_weather);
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
        // Searching backwards from position 0 can only match at the start, so this is a test for a
        // prefix. A cancelled load may not announce that it is done.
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
  // Opens a new connection at each progress point, so the count comes from what is committed at
  // that moment. This also requires that the load leaves the database readable whenever it lets
  // events run.
  void ProgressPoint() override {
    RecordingFrontend::ProgressPoint();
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
  ASSERT_TRUE(LoadText(state, kMetarFile, first).ok());
  std::string many;
  // Gives 250 different IDs, from K100 to K349, none of them a known station.
  for (int i = 0; i < 250; ++i) {
    many += testing::Numbered("K", 100 + i) + " 161151Z 31015KT 10SM 08/M04\n";
  }
  WriteFile(file_, many);
  ReadingFrontend frontend(temp_.database());
  frontend.answers.push_back(true);
  const Result<LoadedWeather> result =
      LoadWeatherFile(LoadCommand::ChosenFile(file_), state,
                      LoadEnvironment{temp_.folder(), frontend, &random_});
  EXPECT_EQ(FailureKind(result), ErrorKind::kNotFound)
      << "none of these stations is in Stations";
  // More progress points than reports shows that events run throughout the load. The count must be
  // 3 at each of them: neither 0 after the old rows are deleted nor a growing number as new ones
  // are written.
  ASSERT_GT(frontend.rows_seen.size(), 250u);
  for (const int64_t rows : frontend.rows_seen) EXPECT_EQ(rows, 3);
  EXPECT_EQ(temp_.WeatherRows(), 3) << "rolled back: no known station";
}

// Ends the process in the middle of the second pass, as a crash or a kill
// would.
class DyingFrontend : public RecordingFrontend {
 public:
  void ProgressPoint() override {
    // _exit ends the process at once, without destructors or exit handlers, so the load can
    // neither commit nor roll back. Waiting for the "Processing" status places the end in the
    // second pass, and the code 3 tells this exit from others.
    if (LastStatus().rfind("Processing", 0) == 0) _exit(3);
  }
};

TEST_F(LoadWeatherFileTest, AProcessKilledMidLoadLeavesThePreviousWeather) {
  LoadState state;
  RecordingFrontend first;
  ASSERT_TRUE(LoadText(state, kMetarFile, first).ok());
  const std::vector<StoredWeather> stored = Weather();

  std::string many;
  for (int i = 0; i < 300; ++i) {
    many += testing::Numbered("K", 100 + i) + " 161151Z 31015KT 10SM 08/M04\n";
  }
  WriteFile(file_, many);
  // The statement runs in a child process, so the frontend's exit does not end the test program.
  // If the load returned without reaching the exit, the check would fail.
  EXPECT_EXIT(
      {
        DyingFrontend frontend;
        frontend.answers.push_back(true);
        static_cast<void>(LoadWeatherFile(
            LoadCommand::ChosenFile(file_), state,
            LoadEnvironment{temp_.folder(), frontend, &random_}));
      },
      ::testing::ExitedWithCode(3), "");
  // The parent opens the database after the child has died, so whatever the unfinished load left
  // behind must resolve to the old rows.
  EXPECT_EQ(Weather(), stored);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

std::string JournalMode(const fs::path& database) {
  Database db(database, Database::Mode::kReadOnly);
  Statement mode = db.Prepare("PRAGMA journal_mode");
  EXPECT_TRUE(mode.Step());
  return mode.ColumnText(0);
}

// The database keeps a rollback journal, which lives only while a load
// writes: nothing stays beside it, and a folder that cannot be written can
// still be read. A database left with a write-ahead log goes back to it.
TEST_F(LoadWeatherFileTest, ALoadLeavesTheDatabaseAloneInItsFolder) {
  {
    Database db(temp_.database());
    // Write-ahead logging is recorded in the database file itself, so the mode outlives this
    // connection and the load finds it there.
    db.Execute("PRAGMA journal_mode = WAL");
  }
  ASSERT_EQ(JournalMode(temp_.database()), "wal");
  LoadState state;
  RecordingFrontend frontend;
  ASSERT_TRUE(LoadText(state, kMetarFile, frontend).ok());
  EXPECT_EQ(JournalMode(temp_.database()), "delete");
  // These are the names SQLite gives its side files: the database's path with a suffix added.
  for (const char* beside : {"-wal", "-shm", "-journal"}) {
    EXPECT_FALSE(fs::exists(temp_.database().string() + beside)) << beside;
  }
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// One report file and what must come of it. Empty `ids` mean that the load must be refused with
// kNotFound, and an empty `katl_wind` skips the check of the wind.
struct MetarFileCase {
  const char* name;
  std::string text;
  std::vector<std::string> ids;  // the stations loaded, sorted
  std::optional<int> katl_wind;  // KATL's stored wind speed
};

// Without this, a failing test would print the raw members of the case, the bytes of the binary
// text among them.
void PrintTo(const MetarFileCase& c, std::ostream* out) { *out << c.name; }

std::string Binary() {
  std::string bytes;
  // 37 and 256 share no factor, so each run of 256 steps gives every byte value once: 0, 37, 74
  // and so on. The 5000 bytes thus hold NUL, CR, LF and commas, and are the same on each run.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 37 % 256);
  return bytes;
}

// A wind group cut by a comma and a blank; dropping both makes it whole.
constexpr const char* kAtlWithAComma =
    "KATL 161152Z 180, 10KT 10SM CLR 22/10 A2992";

// Ten lines ending at CR LF, `first` the first of them.
std::string TenCrLfLines(std::string_view first) {
  std::string text = std::string(first) + "\r\n";
  for (int i = 0; i < 9; ++i) text += "remark\r\n";
  return text;
}

class MetarFileTest : public LoadWeatherFileTest,
                      public ::testing::WithParamInterface<MetarFileCase> {};

// Whatever the answer, the load reads the file and nothing else: the file
// keeps every byte and its modification time, and no file appears beside it.
TEST_P(MetarFileTest, LoadsTheReportsAndLeavesTheFileAsItWas) {
  WriteFile(file_, GetParam().text);
  // An old time makes a rewrite visible even when it leaves the same bytes, because the file would
  // then carry the present time.
  const struct timespec old[2] = {{1000000000, 5}, {1000000000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file_.c_str(), old, 0), 0);
  testing::FolderSnapshot before = testing::SnapshotOf(temp_.folder());
  // The database is left out because a confirmed load is meant to change it.
  before.erase(kDatabaseFileName);

  LoadState state;
  // No comes first, while the table is still empty, so the rows checked after the loop are those
  // of the Yes. Load is used and not LoadText, which would write the file again and reset its
  // time.
  for (const bool answer : {false, true}) {
    RecordingFrontend frontend;
    frontend.answers.push_back(answer);
    const Result<LoadedWeather> result =
        Load(LoadCommand::ChosenFile(file_), state, frontend);
    const std::optional<ErrorKind> expected =
        !answer                  ? std::optional(ErrorKind::kDeclined)
        : GetParam().ids.empty() ? std::optional(ErrorKind::kNotFound)
                                 : std::nullopt;
    EXPECT_EQ(FailureKind(result), expected) << result.detail();
    testing::FolderSnapshot after = testing::SnapshotOf(temp_.folder());
    after.erase(kDatabaseFileName);
    EXPECT_EQ(after, before) << "answered " << (answer ? "Yes" : "No");
  }
  std::vector<std::string> ids;
  for (const StoredWeather& row : Weather()) ids.push_back(row.ID);
  // The rows follow the order of the reports, while the expected IDs are listed in sorted order.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, GetParam().ids);
  if (GetParam().katl_wind) {
    Database db(temp_.database(), Database::Mode::kReadOnly);
    Statement wind = db.Prepare("SELECT w0Spd FROM Weather WHERE ID = 'KATL'");
    ASSERT_TRUE(wind.Step());
    // 18010KT is stored as speed 10. A short file's "180, 10KT" loses the comma and blank, becomes
    // 18010KT and gives 10 too, while the ten line file keeps them and gives 0.
    EXPECT_EQ(wind.ColumnInt(0), *GetParam().katl_wind);
  }
}

// Plain reports of three known stations. They carry no line end, so that each case can add its
// own.
constexpr const char* kAtl = "KATL 161152Z 18010KT 10SM CLR 22/10 A2992";
constexpr const char* kLhr = "EGLL 161150Z 24015KT 9999 BKN012 12/10 Q1008";
constexpr const char* kJfk = "KJFK 161151Z 31015KT 10SM CLR 08/M04 A3012";

std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// The four line end cases hold the same reports and must give the same result, whichever ending or
// mixture separates them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetarFileTest,
    ::testing::Values(
        MetarFileCase{"Lf",
                      Joined({kAtl, "\n", kLhr, "\n", kJfk, "\n"}),
                      {"EGLL", "KATL", "KJFK"},
                      10},
        MetarFileCase{"CrLf",
                      Joined({kAtl, "\r\n", kLhr, "\r\n", kJfk, "\r\n"}),
                      {"EGLL", "KATL", "KJFK"},
                      10},
        MetarFileCase{"Cr",
                      Joined({kAtl, "\r", kLhr, "\r", kJfk, "\r"}),
                      {"EGLL", "KATL", "KJFK"},
                      10},
        MetarFileCase{"Mixed",
                      Joined({kAtl, "\r\n", kLhr, "\n", kJfk, "\r"}),
                      {"EGLL", "KATL", "KJFK"},
                      10},
        // The last report is loaded even without a line end after it.
        MetarFileCase{
            "NoFinalLineEnd", Joined({kAtl, "\n", kLhr}), {"EGLL", "KATL"}, 10},
        // A short file loses its commas and the blank after each in the
        // text read.
        MetarFileCase{"Commas", Joined({kAtlWithAComma, "\n"}), {"KATL"}, 10},
        // A file of ten or more lines ending at CR keeps them, and a lone
        // LF in it ends a line too.
        MetarFileCase{"TenCrLfLinesKeepTheirCommas",
                      TenCrLfLines(kAtlWithAComma),
                      {"KATL"},
                      0},
        MetarFileCase{"TenCrLfLinesAndALoneLf",
                      TenCrLfLines(Joined({kAtl, "\n", kJfk})),
                      {"KATL", "KJFK"},
                      10},
        MetarFileCase{"Binary", Binary(), {}, std::nullopt},
        MetarFileCase{"Empty", "", {}, std::nullopt}),
    [](const ::testing::TestParamInfo<MetarFileCase>& info) {
      // The name becomes part of the test's name, so it must be unique in the suite and use only
      // letters, digits and underscores.
      return info.param.name;
    });

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// How a damaged program folder is made from a sound one.
struct DamagedFolderCase {
  const char* name;
  std::function<void(const fs::path& database)> damage;
  const char* reason;
};

void PrintTo(const DamagedFolderCase& c, std::ostream* out) { *out << c.name; }

// Returns void because ASSERT_EQ can only be used in such a function. A failure ends this helper,
// not the test that called it.
void Truncate(const fs::path& file, off_t size) {
  ASSERT_EQ(::truncate(file.c_str(), size), 0);
}

class DamagedFolderTest
    : public LoadWeatherFileTest,
      public ::testing::WithParamInterface<DamagedFolderCase> {};

// Each of the three commands ends before its question, with the reason, and
// no file of the folder changes.
TEST_P(DamagedFolderTest, EveryLoadSaysWhyAndChangesNothing) {
  WriteFile(file_, kMetarFile);
  // The download's file is present and good, so its load can only fail because of the database.
  WriteFile(temp_.folder() / "tolm.txt", kMetarFile);
  GetParam().damage(temp_.database());
  // Taken after the damage and with the database included: a load may not repair, replace or
  // recreate it, nor leave a file beside it.
  const testing::FolderSnapshot before = testing::SnapshotOf(temp_.folder());
  for (const int command : {0, 1, 2}) {
    LoadState state;
    const LoadCommand commands[] = {LoadCommand::LastWeather(),
                                    LoadCommand::ChosenFile(file_),
                                    LoadCommand::Downloaded()};
    RecordingFrontend frontend;
    frontend.answers.push_back(true);
    const Result<LoadedWeather> result =
        Load(commands[command], state, frontend);
    SCOPED_TRACE(command == 0   ? "Use Last Weather"
                 : command == 1 ? "Load Metar File"
                                : "download");
    EXPECT_EQ(FailureKind(result), ErrorKind::kFailed);
    EXPECT_EQ(result.error(), GetParam().reason);
    // The error shown to the user names no path, but the detail must say which database was meant.
    EXPECT_NE(result.detail().find(temp_.database().string()),
              std::string::npos)
        << result.detail();
    EXPECT_TRUE(frontend.questions.empty());
    EXPECT_TRUE(frontend.messages.empty());
    EXPECT_EQ(testing::SnapshotOf(temp_.folder()), before);
  }
}

constexpr const char* kDamagedReason =
    "The weather database tolmdb.mdb is damaged and cannot be used.";

// SQLite takes a file of zero bytes for a valid new database, so being able to open the file does
// not prove it sound. The empty one must still be reported as damaged, like the cut one and the
// one filled with x.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFolderTest,
    ::testing::Values(
        DamagedFolderCase{
            "NoDatabase", [](const fs::path& db) { fs::remove(db); },
            "No weather database: tolmdb.mdb is missing from the program "
            "folder."},
        DamagedFolderCase{"TruncatedDatabase",
                          [](const fs::path& db) { Truncate(db, 4096); },
                          kDamagedReason},
        DamagedFolderCase{"EmptyDatabase",
                          [](const fs::path& db) { Truncate(db, 0); },
                          kDamagedReason},
        DamagedFolderCase{
            "NotADatabase",
            [](const fs::path& db) { WriteFile(db, std::string(8192, 'x')); },
            kDamagedReason},
        DamagedFolderCase{"FolderAsDatabase",
                          [](const fs::path& db) {
                            // The sound database has to go first, since a directory cannot be made
                            // where a file stands.
                            fs::remove(db);
                            fs::create_directory(db);
                          },
                          kDamagedReason},
        DamagedFolderCase{"PipeAsDatabase",
                          [](const fs::path& db) {
                            // Opening a pipe for reading normally waits for a writer, and here
                            // there is none. A load that opened it without looking at its type
                            // could hang instead of giving its reason.
                            fs::remove(db);
                            ASSERT_EQ(::mkfifo(db.c_str(), 0644), 0);
                          },
                          kDamagedReason}),
    [](const ::testing::TestParamInfo<DamagedFolderCase>& info) {
      return info.param.name;
    });

// What a load did, in one line the child of a read-only test can hand back.
std::string Summary(const Result<LoadedWeather>& result, const LoadState& state,
                    const RecordingFrontend& frontend) {
  // Must build the same layout as the overload below, because the two strings are compared whole.
  // A good load of three stations after one question gives "completed, 3 stations, 1 questions: "
  // with nothing after the colon.
  return (result.ok()
              ? std::string("completed")
              : "kind " + std::to_string(static_cast<int>(result.kind()))) +
         ", " + std::to_string(state.station_list.entries.size()) +
         " stations, " + std::to_string(frontend.questions.size()) +
         " questions: " + result.error();
}

// Builds the expected line from plain values, so that a mismatch shows both lines in full.
std::string Summary(std::optional<ErrorKind> failure, size_t stations,
                    size_t questions, std::string_view reason) {
  return (failure ? "kind " + std::to_string(static_cast<int>(*failure))
                  : std::string("completed")) +
         ", " + std::to_string(stations) + " stations, " +
         std::to_string(questions) + " questions: " + std::string(reason);
}

// A program folder that cannot be written still flies on the weather stored
// before: "Use Last Weather" reads it; a load that would store new weather
// says why it cannot, before it asks. Also a database an earlier version left
// in write-ahead log mode is read.
class ReadOnlyFolderTest : public LoadWeatherFileTest,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(ReadOnlyFolderTest, UseLastWeatherFliesAndALoadSaysWhyNot) {
  {
    LoadState state;
    RecordingFrontend frontend;
    ASSERT_TRUE(LoadText(state, kMetarFile, frontend).ok());
  }
  // Set after the load, since a load puts the database back to a rollback journal. SQLite normally
  // wants a -shm file beside a database in this mode, which cannot be created in a folder without
  // write permission.
  if (GetParam()) {
    Database db(temp_.database());
    db.Execute("PRAGMA journal_mode = WAL");
  }
  // The child runs as another user, so both files must be readable to all. The folder then loses
  // its write permission, which bars new files such as a journal.
  ASSERT_EQ(::chmod(temp_.database().c_str(), 0644), 0);
  ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(temp_.folder().c_str(), 0555), 0);
  // Gives the folder its write permission back however the test body ends, a skip or a failed
  // assertion included. This happens before the fixture is destroyed and its folder has to be
  // cleared away.
  const struct Writable {
    fs::path folder;
    ~Writable() { ::chmod(folder.c_str(), 0755); }
  } writable{temp_.folder()};
  const testing::FolderSnapshot before = testing::SnapshotOf(temp_.folder());

  // Makes the job for the child: the outer call picks the command, and the function it returns
  // does the load. `use_last` is copied, because the job runs after the outer call has returned.
  const auto load = [this](bool use_last) {
    return [this, use_last] {
      LoadState state;
      RecordingFrontend frontend;
      frontend.answers.push_back(true);
      const Result<LoadedWeather> result =
          Load(use_last ? LoadCommand::LastWeather()
                        : LoadCommand::ChosenFile(file_),
               state, frontend);
      return Summary(result, state, frontend);
    };
  };
  const Result<std::string> last = testing::RunUnprivileged(load(true));
  // Permission bits do not hold back the superuser, so the test means something only in an
  // unprivileged process. Where that cannot be had, it is skipped rather than passed.
  if (!last.ok()) GTEST_SKIP() << last.error();
  EXPECT_EQ(last.value(), Summary(std::nullopt, 3, 1, ""));
  // The refused load must not have asked, and its new state still has no stations.
  EXPECT_EQ(testing::RunUnprivileged(load(false)).value_or("(not run)"),
            Summary(ErrorKind::kFailed, 0, 0,
                    "The program folder is read-only: new weather cannot be "
                    "stored there."));
  // Neither the reading nor the refused load may leave a trace, side files of the write-ahead log
  // included.
  EXPECT_EQ(testing::SnapshotOf(temp_.folder()), before);
}

INSTANTIATE_TEST_SUITE_P(JournalModes, ReadOnlyFolderTest,
                         ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WriteAheadLog" : "Rollback";
                         });

}  // namespace
}  // namespace vantrel
