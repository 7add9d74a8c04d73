/*
 * Checks how a downloaded weather document is merged into weather already stored, and how a picked
 * file replaces it instead. Both tests first load kStored as a picked file and then a second
 * document through MergeFixture::Load, which works with a temporary database, a fixed clock and a
 * seeded generator. Rows and Times open the database afresh and read back what the loads left. The
 * merge is judged by comparing the rows from before and after the second load.
 */
#include "ingest/merge_weather.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/random.h"
#include "ingest/load_weather_file.h"
#include "ingest/temp_weather_db.h"
#include "testing/recording_frontend.h"
#include "weatherdb/report_age.h"

namespace vantrel {
namespace {

using testing::RecordingFrontend;

// Report time groups carry a day, an hour and a minute but no month or year, so the clock has to
// be fixed for 201100Z to mean 20 April 2026 on whatever day the tests run.
constexpr std::time_t kLoadTime = 1776708000;  // 2026-04-20 18:00 UTC

// The stored weather of every case: two stations at 11:00, one at 08:00.
constexpr const char* kStored =
    "KAAA 201100Z 18010KT 10SM FEW050 20/10 A2992\n"
    "KBBB 201100Z 27005KT 10SM 18/08 A3001\n"
    "KCCC 200800Z 09012KT 5SM BKN020 15/12 A2980\n";

struct MergeCase {
  const char* name;
  std::string document;
  // Each station's report time afterwards, "none" without one.
  std::map<std::string, std::string> times;
  int taken = 0;  // rows the document brings in
  bool no_newer = false;
};

// An empty time leaves the group out altogether, blank included: Report("KDDD", "") begins "KDDD
// 20008KT". The wind, visibility, temperatures and altimeter differ from those in kStored, so a
// replaced row differs from the stored one even when both reports have the same time.
std::string Report(const std::string& id, const std::string& time) {
  return id + (time.empty() ? "" : " " + time) + " 20008KT 9SM 16/09 A2999\n";
}

class MergeFixture : public ::testing::Test {
 protected:
  MergeFixture() {
    temp_.AddStations({{"KAAA", 10, true, "3000N", "09000W"},
                       {"KBBB", 20, true, "3100N", "09100W"},
                       {"KCCC", 30, true, "3200N", "09200W"},
                       {"KDDD", 40, true, "3300N", "09300W"},
                       {"KEEE", 50, true, "3400N", "09400W"}});
  }

  Result<LoadedWeather> Load(bool from_download, const std::string& text) {
    // Downloaded() is given no path, so the text has to lie in the program folder under tolm.txt;
    // a picked file is passed by its path.
    const std::filesystem::path file =
        temp_.folder() / (from_download ? "tolm.txt" : "picked.txt");
    // The unnamed stream is closed at the end of this statement, so the text is complete on disk
    // before the loader opens the file.
    std::ofstream(file, std::ios::binary) << text;
    frontend_.answers = {true};
    LoadEnvironment env{temp_.folder(), frontend_, &random_};
    env.clock = [] { return kLoadTime; };
    return LoadWeatherFile(from_download ? LoadCommand::Downloaded()
                                         : LoadCommand::ChosenFile(file),
                           state_, env);
  }

  // Every column of each stored row, by station.
  std::map<std::string, std::string> Rows() {
    Database db(temp_.database());
    Statement rows = db.Prepare("SELECT * FROM Weather");
    std::map<std::string, std::string> all;
    while (rows.Step()) {
      std::string text;
      for (int i = 0; i < rows.ColumnCount(); ++i) {
        text += rows.ColumnText(i) + "|";
      }
      all[rows.ColumnText(0)] = text;
    }
    return all;
  }

  std::map<std::string, std::string> Times() {
    Database db(temp_.database());
    Statement rows = db.Prepare("SELECT ID, ReportTime FROM Weather");
    std::map<std::string, std::string> times;
    while (rows.Step()) {
      const std::optional<int64_t> time = rows.ColumnOptionalInt(1);
      times[rows.ColumnText(0)] = time ? ReportClock(*time) : "none";
    }
    return times;
  }

  testing::TempWeatherDb temp_;
  RecordingFrontend frontend_;
  SeededRandom random_{7};
  LoadState state_;
};

class MergeWeatherTest : public MergeFixture,
                         public ::testing::WithParamInterface<MergeCase> {};
using PickedFileTest = MergeFixture;

TEST_P(MergeWeatherTest, NewerReportsReplaceAndOldStationsGo) {
  const MergeCase& c = GetParam();
  ASSERT_TRUE(Load(false, kStored).ok());
  const std::map<std::string, std::string> before = Rows();

  const Result<LoadedWeather> result = Load(true, c.document);
  EXPECT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().note, c.no_newer ? kNoNewerReports : "");
  EXPECT_EQ(Times(), c.times);
  // A row the document did not bring is the stored one, not derived again.
  const std::map<std::string, std::string> after = Rows();
  for (const auto& [id, row] : after) {
    // Times shows the clock but not the day: AStaleMirror's 191100Z and the stored 201100Z both
    // read 1100Z. Comparing whole rows is what tells a kept row from a replaced one. A station new
    // to the table has no earlier row, so it is compared with an empty text.
    if (c.no_newer || c.document.find(id) == std::string::npos) {
      EXPECT_EQ(row, before.at(id)) << id;
    } else {
      EXPECT_NE(row, before.count(id) ? before.at(id) : "") << id;
    }
  }
  EXPECT_EQ(frontend_.LastStatus(),
            c.no_newer
                ? std::string(kNoNewerReports)
                : "Done Processing " + std::to_string(c.taken) + " stations.");
}

// Age is measured from the newest report, and four hours is the last age kept: with KAAA at 12:00,
// KCCC's 08:00 stays, and with 12:01 it goes. The same limit holds for incoming rows, so KEEE's
// 08:00 beside a 13:00 report is not counted in taken. An incoming report replaces a stored one of
// equal time, but not a newer one.
INSTANTIATE_TEST_SUITE_P(
    StoredWeatherAndDocuments, MergeWeatherTest,
    ::testing::Values(
        MergeCase{"FewerStationsOneNewer",
                  Report("KAAA", "201150Z"),
                  {{"KAAA", "1150Z"}, {"KBBB", "1100Z"}, {"KCCC", "0800Z"}},
                  1},
        MergeCase{"OneOlder",
                  Report("KAAA", "201000Z"),
                  {{"KAAA", "1100Z"}, {"KBBB", "1100Z"}, {"KCCC", "0800Z"}},
                  0,
                  true},
        MergeCase{"AStaleMirror",
                  Report("KAAA", "191100Z") + Report("KBBB", "191100Z") +
                      Report("KCCC", "190800Z"),
                  {{"KAAA", "1100Z"}, {"KBBB", "1100Z"}, {"KCCC", "0800Z"}},
                  0,
                  true},
        MergeCase{"TheSameTimesAgainReplace",
                  Report("KAAA", "201100Z") + Report("KBBB", "201100Z"),
                  {{"KAAA", "1100Z"}, {"KBBB", "1100Z"}, {"KCCC", "0800Z"}},
                  2},
        MergeCase{"AnEmptyOverlap",
                  Report("KDDD", "201130Z"),
                  {{"KAAA", "1100Z"},
                   {"KBBB", "1100Z"},
                   {"KCCC", "0800Z"},
                   {"KDDD", "1130Z"}},
                  1},
        MergeCase{"OneEqualOneNewerBothReplace",
                  Report("KAAA", "201100Z") + Report("KBBB", "201130Z"),
                  {{"KAAA", "1100Z"}, {"KBBB", "1130Z"}, {"KCCC", "0800Z"}},
                  2},
        MergeCase{"AStationPastTheAgeLimitGoes",
                  Report("KAAA", "201201Z"),
                  {{"KAAA", "1201Z"}, {"KBBB", "1100Z"}},
                  1},
        MergeCase{"FourHoursOlderStays",
                  Report("KAAA", "201200Z"),
                  {{"KAAA", "1200Z"}, {"KBBB", "1100Z"}, {"KCCC", "0800Z"}},
                  1},
        MergeCase{"AnIncomingReportPastTheLimitIsNotTaken",
                  Report("KAAA", "201300Z") + Report("KEEE", "200800Z"),
                  {{"KAAA", "1300Z"}, {"KBBB", "1100Z"}},
                  1},
        // 23:00 is five hours after the load's 18:00: taken, but not the
        // newest that KCCC's 08:00 is measured against.
        MergeCase{"AReportFromTheFutureMakesNoneTooOld",
                  Report("KAAA", "202300Z"),
                  {{"KAAA", "2300Z"}, {"KBBB", "1100Z"}, {"KCCC", "0800Z"}},
                  1},
        MergeCase{"AReportWithoutATimeIsOlderThanAny",
                  Report("KAAA", "201130Z") + Report("KDDD", ""),
                  {{"KAAA", "1130Z"}, {"KBBB", "1100Z"}, {"KCCC", "0800Z"}},
                  1}),
    [](const ::testing::TestParamInfo<MergeCase>& info) {
      return info.param.name;
    });

// A file the pilot picks replaces the weather whole, older or not.
TEST_F(PickedFileTest, ReplacesTheWeatherWhole) {
  ASSERT_TRUE(Load(false, kStored).ok());
  // This report is a day older than the stored ones, yet it is taken. Since its clock also reads
  // 1100Z, the missing KBBB and KCCC show that the stored weather went.
  ASSERT_TRUE(Load(false, Report("KAAA", "191100Z")).ok());
  EXPECT_EQ(Times(), (std::map<std::string, std::string>{{"KAAA", "1100Z"}}));
}

}  // namespace
}  // namespace vantrel
