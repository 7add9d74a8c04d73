#include "download/get_metar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "core/text_lines.h"
#include "ingest/temp_weather_db.h"
#include "testing/loopback_http_server.h"
#include "testing/recording_frontend.h"
#include "testing/scripted_random.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using testing::RecordingFrontend;
using testing::ScriptedAnswer;
using testing::ScriptedRandom;
using Kind = ScriptedAnswer::Kind;
using namespace std::chrono_literals;

// Served with LF line ends, as web servers do.
constexpr const char* kFirstDocument =
    "2026/12/16 12:00\n"
    "METAR KATL 161152Z 18010KT 10SM FEW050 SCT250 22/10 A2992\n"
    "EGLL 161150Z 24015G25KT 9999 -RA BKN012 OVC020 12/10 Q1008\n";
constexpr const char* kSecondDocument =
    "2026/12/16 13:00\n"
    "KJFK 161251Z 31015KT 10SM CLR 08/M04 A3012\n";

class GetMetarTest : public ::testing::Test {
 protected:
  GetMetarTest() {
    temp_.AddStations({{"KATL", 313, true, "3339N", "08426W"},
                       {"EGLL", 25, true, "5129N", "00027W"},
                       {"KJFK", 4, true, "4038N", "07346W"}});
    env_.fetch.stall_timeout = 1s;
    env_.fetch.connect_timeout = 2000ms;
    server_.Answer("/first.txt", 200, kFirstDocument);
  }

  DownloadResult Get(const std::string& link) {
    return GetMetar(link, download_, load_, env_);
  }

  std::vector<std::string> StoredIds() {
    Database db(temp_.database());
    Statement rows = db.Prepare("SELECT ID FROM Weather ORDER BY ID");
    std::vector<std::string> ids;
    while (rows.Step()) ids.push_back(rows.ColumnText(0));
    return ids;
  }

  std::string MetarFile() const {
    return ReadWholeFile(temp_.folder() / "tolm.txt").value_or("(missing)");
  }

  testing::TempWeatherDb temp_;
  LoopbackHttpServer server_;
  RecordingFrontend frontend_;
  ScriptedRandom random_ = ScriptedRandom::Always(0.5f);
  int tracking_steps_ = 0;
  DownloadEnvironment env_{temp_.folder(), frontend_,
                           [this] { ++tracking_steps_; }};
  DownloadState download_;
  LoadState load_;
};

TEST_F(GetMetarTest, FetchesLoadsWithoutAQuestionAndTracks) {
  env_.random = &random_;
  const DownloadResult result = Get(server_.Url("/first.txt"));
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_TRUE(result.start_tracking);
  EXPECT_EQ(StoredIds(), (std::vector<std::string>{"EGLL", "KATL"}));
  EXPECT_EQ(tracking_steps_, 1);
  EXPECT_TRUE(frontend_.questions.empty());
  EXPECT_TRUE(frontend_.messages.empty());
  ASSERT_FALSE(frontend_.statuses.empty());
  EXPECT_EQ(frontend_.statuses.front(), kDownloadingText);
  EXPECT_EQ(frontend_.LastStatus(), "Done Processing 2 stations.");
  EXPECT_TRUE(load_.FromDownload);
  EXPECT_FALSE(load_.UseLastWeather);
  EXPECT_EQ(load_.station_list.entries.size(), 2u);
}

TEST_F(GetMetarTest, TheLinkGetsTheHourOfTheFetch) {
  env_.now = [] {
    return std::chrono::sys_days(std::chrono::year{2026} / 12 / 16) + 14h +
           10min;
  };
  server_.Answer("/cycles/13Z.TXT", 200, kSecondDocument);
  const DownloadResult result = Get(server_.Url("/cycles/{HH-1}Z.TXT"));
  EXPECT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(StoredIds(), std::vector<std::string>{"KJFK"});
}

// Each failure comes after a good download: the weather, the station list and
// tolm.txt stay as that download left them.
TEST_F(GetMetarTest, FailuresKeepTheWeatherAndSaySo) {
  ASSERT_TRUE(Get(server_.Url("/first.txt")).ok);
  const std::string first_file = MetarFile();
  const std::string body(6000, 'K');
  server_.Answer("/500", 500, kSecondDocument);
  server_.Answer("/half", 200, std::string(kSecondDocument) + body, "",
                 Kind::kCloseHalfway);
  server_.Answer("/stall", 200, std::string(kSecondDocument) + body, "",
                 Kind::kStall);
  server_.Answer("/to-file", 302, "", "Location: file:///etc/passwd\r\n");
  server_.Answer("/html", 200,
                 "<html><head><title>503</title></head>\n"
                 "<body>Try again later</body></html>\n");
  server_.Answer("/empty", 200, "");

  const struct {
    std::string link;
    bool file_kept;  // a whole 2xx document does replace tolm.txt
  } cases[] = {
      {server_.Url("/missing"), true},
      {server_.Url("/500"), true},
      {server_.Url("/half"), true},
      {server_.Url("/stall"), true},
      {server_.Url("/to-file"), true},
      {"", true},
      {"http://", true},
      {server_.Url("/html"), false},
      {server_.Url("/empty"), false},
  };
  for (const auto& c : cases) {
    frontend_.statuses.clear();
    const DownloadResult result = Get(c.link);
    EXPECT_FALSE(result.ok) << c.link;
    EXPECT_FALSE(result.reason.empty()) << c.link;
    EXPECT_EQ(frontend_.LastStatus(), kDownloadErrorText) << c.link;
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"EGLL", "KATL"}))
        << c.link;
    EXPECT_EQ(load_.station_list.entries.size(), 2u) << c.link;
    if (c.file_kept) {
      EXPECT_EQ(MetarFile(), first_file) << c.link;
    }
  }
  EXPECT_EQ(tracking_steps_, 1) << "only the good download tracks";
  EXPECT_TRUE(frontend_.messages.empty());
  EXPECT_TRUE(frontend_.questions.empty());
}

TEST_F(GetMetarTest, AFailedTrackingStepSaysSo) {
  env_.UpdateClosestStation = [] {
    throw std::runtime_error("the simulator library is missing");
  };
  const DownloadResult result = Get(server_.Url("/first.txt"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, "the simulator library is missing");
  EXPECT_TRUE(result.start_tracking) << "the load itself completed";
  EXPECT_EQ(frontend_.LastStatus(), kDownloadErrorText);
}

}  // namespace
}  // namespace vantrel
