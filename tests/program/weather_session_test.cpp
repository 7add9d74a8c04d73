/*
 * Runs a whole WeatherSession against a temporary weather database, a local HTTP server and a
 * recording simulator. A command starts a load or a download in the background; what the session
 * wants done on the commands' thread is queued by TestPort and runs on the test's thread inside
 * RunUntil. Tests therefore start a command, wait with WaitIdle or RunUntil, and only then look at
 * the results. A load or download that completes is followed by a tracking step, which is how new
 * weather reaches the simulator.
 */
#include "program/weather_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/folder_lock.h"
#include "ingest/temp_weather_db.h"
#include "simweather/change_station.h"
#include "testing/loopback_http_server.h"
#include "weatherdb/schema.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LoopbackHttpServer;

// The simulator: where the aircraft is, and the surface temperature of each
// weather it was sent.
class RecordingTessmet final : public Tessmet {
 public:
  // Fails for as long as `missing` is set, which makes a tracking step fail while loading still
  // works.
  Result<void> Open() override {
    if (missing) return Error("Tessmet.so not found");
    return {};
  }
  double get_curr_lat() override {
    // The tick test takes the number of latitude reads as the number of tracking steps, so a step
    // has to read the latitude exactly once.
    ++reads;
    return latitude;
  }
  double get_curr_lon() override { return longitude; }
  double get_alt() override { return 0; }
  void upd_temps(int32_t, int32_t t0Deg, int32_t, int32_t, int32_t, int32_t,
                 int32_t, int32_t, double) override {
    // Each weather sent adds one entry, so the length of the list counts how often weather was
    // applied and its last entry is what the simulator has now.
    const std::lock_guard<std::mutex> lock(mutex_);
    temperatures_.push_back(t0Deg);
  }
  void upd_visib(double) override {}
  void upd_cloud1(int32_t, int32_t, double, int32_t, int32_t, int32_t,
                  double) override {}
  void upd_cloud2(int32_t, int32_t, double, int32_t, int32_t, int32_t,
                  double) override {}
  void upd_wind0(int32_t, int32_t, double, double, int32_t) override {}
  void upd_wind1(int32_t, double, int32_t, double, double, int32_t) override {}
  void upd_wind2(int32_t, double, int32_t, double, double, int32_t) override {}
  void upd_wind3(int32_t, double, int32_t, double, double, int32_t) override {}
  void upd_RainSnow(double, double) override {}

  std::vector<int32_t> temperatures() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so the caller can compare it while the session may still
    // be sending weather.
    return temperatures_;
  }

  // These are atomic because the test sets and reads them while the session may be at work on
  // another thread.
  std::atomic<double> latitude{33.6};
  std::atomic<double> longitude{-84.4};
  std::atomic<int> reads{0};
  std::atomic<bool> missing{false};

 private:
  std::mutex mutex_;
  std::vector<int32_t> temperatures_;
};

// The port, with the test's thread as the commands' thread: what the
// session delivers runs when the test waits for it.
class TestPort final : public SessionPort {
 public:
  void ShowStatus(std::string_view text) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    statuses_.emplace_back(text);
  }
  // Yes, once `open_question` lets the question through.
  bool AskYesNo(std::string_view, std::string_view) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counted and announced before the wait, so a test can see that the question was asked while
    // the load is still held in it. Waiting releases the mutex, so the test can go on using the
    // port meanwhile.
    ++questions_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_question_; });
    return true;
  }
  void Tell(std::string_view, std::string_view, MessageIcon) override {}
  bool StripVisible() const override { return strip_visible; }
  void Deliver(std::function<void()> call) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only queues the call. It runs when the test next waits, so nothing delivered takes effect
    // between two lines of a test that do not wait.
    delivered_.push_back(std::move(call));
    changed_.notify_all();
  }

  // This method and the next three write their fields without the lock. They rely on being called
  // on the test's thread, the one that reads those fields.
  void ShowClosest(std::string_view caption) override {
    closest = std::string(caption);
  }
  void ScrollTicker(std::string_view text) override {
    scrolled.emplace_back(text);
  }
  void StartTracking() override { tracking = true; }
  void WeatherEnded(const WeatherEnd& end) override { ends.push_back(end); }

  // Runs what was delivered until `done`, 20 s at most; true when done.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The condition is checked with the mutex free, because conditions such as `questions() == 1`
    // take it themselves. It is checked again after each call, so calls queued behind the one that
    // fulfilled it stay for the next wait.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::unique_lock<std::mutex> lock(mutex_);
      // Not all that is waited for is delivered: look again now and then.
      if (!changed_.wait_for(lock, 10ms,
                             [this] { return !delivered_.empty(); })) {
        continue;
      }
      std::function<void()> call = std::move(delivered_.front());
      delivered_.pop_front();
      // The call runs unlocked: it may show a status or deliver another call, and both take this
      // mutex, which a thread cannot lock twice.
      lock.unlock();
      call();
    }
    return true;
  }
  // Holding makes the next question block its caller until it is let go; letting go also wakes a
  // caller already waiting.
  void HoldQuestions(bool hold) {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_question_ = !hold;
    changed_.notify_all();
  }
  int questions() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
  }
  std::string LastStatus() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return statuses_.empty() ? std::string() : statuses_.back();
  }

  std::atomic<bool> strip_visible{false};
  std::string closest;
  std::vector<std::string> scrolled;
  bool tracking = false;
  std::vector<WeatherEnd> ends;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> delivered_;
  std::vector<std::string> statuses_;
  int questions_ = 0;
  bool open_question_ = true;
};

// Two reports of which only Atlanta's temperature varies, so two loads with different arguments
// differ in KATL's weather and nowhere else.
std::string Reports(int atlanta_temperature) {
  return "KATL 161152Z 18010KT 10SM FEW050 " +
         std::to_string(atlanta_temperature) +
         "/10 A2992\r\n"
         "EGLL 161150Z 24015KT 9999 BKN012 12/10 Q1008\r\n";
}

// The aircraft starts at 33.6, -84.4, next to KATL (3339N is 33.65 degrees), so the first tracking
// step of a test picks KATL unless the test moves the aircraft.
class WeatherSessionTest : public ::testing::Test {
 protected:
  WeatherSessionTest() {
    temp_.AddStations({{"KATL", 313, false, "3339N", "08426W"},
                       {"EGLL", 25, true, "5129N", "00027W"}});
  }
  ~WeatherSessionTest() override {
    // Comes before Stop: a test that ended early may have left a load waiting in its question, and
    // that load could not finish until the question is let through.
    port_.HoldQuestions(false);
    session_.Stop(2s);
  }

  bool WaitIdle() {
    return port_.RunUntil([this] { return session_.Idle(); });
  }
  LoadCommand FileOf(int atlanta_temperature) {
    const fs::path file = temp_.folder() / "metar.txt";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the command exists. Every call overwrites the same file, so a load should have ended
    // before the next call.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << Reports(atlanta_temperature);
    return LoadCommand::ChosenFile(file);
  }
  int32_t StoredTemperature(const char* id) {
    // Tests compare the simulator's temperature with this stored one, not with the number in the
    // report, so they do not depend on how a load derives the one from the other.
    return ReadStationWeatherFile(id, temp_.database()).value().weather.t0Deg;
  }
  DownloadCommand DownloadOf(const std::string& path) {
    DownloadCommand command{server_.Url(path), {}, nullptr};
    command.fetch.connect_timeout = 2000ms;
    return command;
  }

  testing::TempWeatherDb temp_;
  LoopbackHttpServer server_;
  RecordingTessmet tessmet_;
  HostSettings host_;
  CustomWeather custom_;
  TestPort port_;
  // Declared last, so that it is built after the folder, the port and the simulator it refers to
  // and destroyed before them.
  WeatherSession session_{
      SessionSetup{temp_.folder(), tessmet_, host_, custom_, port_}};
};

TEST_F(WeatherSessionTest, ALoadIsFollowedByATrackingStep) {
  port_.strip_visible = true;
  ASSERT_TRUE(session_.LoadWeather(FileOf(22)));
  EXPECT_TRUE(session_.WeatherCommandRunning());
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(session_.WeatherCommandRunning());
  EXPECT_EQ(port_.questions(), 1);
  EXPECT_TRUE(port_.tracking);
  EXPECT_EQ(session_.CurrentStation(), "KATL");
  // The time comes from the report's group 161152Z: day 16, 11:52.
  EXPECT_EQ(port_.closest, "KATL - Name of KATL 1152Z");
  EXPECT_EQ(tessmet_.temperatures(),
            std::vector<int32_t>{StoredTemperature("KATL")});
  ASSERT_EQ(port_.scrolled.size(), 1u);
  ASSERT_EQ(port_.ends.size(), 1u);
  EXPECT_FALSE(port_.ends[0].download);
  EXPECT_EQ(port_.ends[0].tip, std::string());
}

// After a load or a download that changed the applied station's report the
// simulator has the new one from the tracking step that follows; a tick
// near the same station changes nothing, nor does a load that kept it.
TEST_F(WeatherSessionTest, NewWeatherOfTheAppliedStationReachesTheSimulator) {
  port_.strip_visible = true;
  ASSERT_TRUE(session_.LoadWeather(FileOf(22)));
  ASSERT_TRUE(WaitIdle());
  const int32_t first = StoredTemperature("KATL");

  ASSERT_TRUE(session_.LoadWeather(FileOf(30)));
  ASSERT_TRUE(WaitIdle());
  const int32_t loaded = StoredTemperature("KATL");
  // Without a real difference the next check would also pass with the old weather still in the
  // simulator.
  ASSERT_NE(loaded, first);
  EXPECT_EQ(tessmet_.temperatures().back(), loaded);
  EXPECT_EQ(port_.scrolled.size(), 2u) << "its briefing scrolls again";

  server_.Answer("/metar.txt", 200, Reports(5));
  ASSERT_TRUE(session_.GetMetar(DownloadOf("/metar.txt")));
  ASSERT_TRUE(WaitIdle());
  const int32_t downloaded = StoredTemperature("KATL");
  ASSERT_NE(downloaded, loaded);
  EXPECT_EQ(tessmet_.temperatures().back(), downloaded);
  ASSERT_EQ(port_.ends.size(), 3u);
  // Index 2 is the third command; the two file loads before it ended as indexes 0 and 1.
  EXPECT_TRUE(port_.ends[2].download);
  EXPECT_EQ(port_.ends[2].tip, std::string());

  // Neither the tick nor the reload of unchanged weather may add to this count. Each is waited for
  // on its own, so the tick has run before the load starts.
  const size_t applied = tessmet_.temperatures().size();
  session_.TrackingTick(false);
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(session_.LoadWeather(LoadCommand::LastWeather()));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(tessmet_.temperatures().size(), applied);
  EXPECT_EQ(session_.CurrentStation(), "KATL");
}

// Weather another program stored meanwhile (vantrelctl load) reaches the
// simulator with "Use Last Weather", though the station stays the same.
TEST_F(WeatherSessionTest, TheLastWeatherStoredElsewhereIsApplied) {
  ASSERT_TRUE(session_.LoadWeather(FileOf(22)));
  ASSERT_TRUE(WaitIdle());
  // Loads past the session, with a state of its own, so the session learns nothing of it. The call
  // runs on the test's thread and may ask its question there, so questions must not be held here.
  LoadState elsewhere;
  ASSERT_TRUE(LoadWeatherFile(FileOf(30), elsewhere,
                              LoadEnvironment{temp_.folder(), port_})
                  .ok());
  ASSERT_TRUE(session_.LoadWeather(LoadCommand::LastWeather()));
  ASSERT_TRUE(WaitIdle());
  // One entry from the first load and one from the last weather; the load done elsewhere only
  // stored its weather and sent nothing.
  EXPECT_EQ(tessmet_.temperatures().size(), 2u);
  EXPECT_EQ(tessmet_.temperatures().back(), StoredTemperature("KATL"));
}

// A server that never answers holds only its own download: ticks switch
// stations and briefings scroll meanwhile, and the way out ends it at once.
TEST_F(WeatherSessionTest, AStalledDownloadHoldsNoTrackingStep) {
  // Stores weather for both stations first; the switch to EGLL and the briefing below need it
  // while the download brings none.
  ASSERT_TRUE(session_.LoadWeather(FileOf(22)));
  ASSERT_TRUE(WaitIdle());
  server_.Answer("/stalled", 200, Reports(5), "",
                 testing::ScriptedAnswer::Kind::kStall);
  ASSERT_TRUE(session_.GetMetar(DownloadOf("/stalled")));
  EXPECT_FALSE(session_.LoadWeather(LoadCommand::LastWeather()))
      << "one weather command at a time";

  tessmet_.latitude = 51.47;
  tessmet_.longitude = -0.45;
  session_.TrackingTick(false);
  // The caption starts with K after the first load, so an E means that the tick has switched to
  // EGLL.
  ASSERT_TRUE(port_.RunUntil([this] { return port_.closest[0] == 'E'; }));
  session_.Brief("KATL");
  // The strip is hidden in this test, so the switch scrolled nothing and a text found here comes
  // from Brief.
  ASSERT_TRUE(port_.RunUntil([this] { return !port_.scrolled.empty(); }));
  EXPECT_TRUE(session_.WeatherCommandRunning()) << "the download still waits";
  EXPECT_FALSE(session_.Idle());

  // The server still has not answered, so this succeeds only if stopping breaks off the download.
  // The fixture's destructor calls Stop once more, which has to be harmless.
  EXPECT_TRUE(session_.Stop(2s));
}

// A tick that comes while a load runs is run when it ends; of several, one.
TEST_F(WeatherSessionTest, TicksDuringALoadRunOnceAfterIt) {
  port_.HoldQuestions(true);
  ASSERT_TRUE(session_.LoadWeather(FileOf(22)));
  // Waits until the load stands in its question, so that the ticks below surely arrive while it
  // runs.
  ASSERT_TRUE(port_.RunUntil([this] { return port_.questions() == 1; }));
  session_.TrackingTick(false);
  session_.TrackingTick(false);
  session_.TrackingTick(true);  // the ticker scrolls: dropped
  EXPECT_EQ(tessmet_.reads, 0);
  port_.HoldQuestions(false);
  ASSERT_TRUE(WaitIdle());
  // With each of the three ticks run, the count would be 4.
  EXPECT_EQ(tessmet_.reads, 2) << "the load's own step and one tick";
}

// A download whose tracking step fails is a failed download.
TEST_F(WeatherSessionTest, ADownloadWhoseTrackingStepFailsSaysSo) {
  // Only the simulator is missing: the download and the load succeed, tracking is started, and the
  // step after them fails. Its error becomes the tip, while the status line shows the general
  // download text.
  tessmet_.missing = true;
  server_.Answer("/metar.txt", 200, Reports(5));
  DownloadCommand command = DownloadOf("/metar.txt");
  ASSERT_TRUE(session_.GetMetar(command));
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(port_.ends.size(), 1u);
  EXPECT_TRUE(port_.tracking) << "the load itself completed";
  EXPECT_EQ(port_.LastStatus(), kDownloadErrorText);
  EXPECT_EQ(port_.ends[0].tip, std::string("Tessmet.so not found"));
}

// Another program's load or download holds the folder: the download is
// refused as busy and fetches nothing.
TEST_F(WeatherSessionTest, ADownloadOfABusyFolderIsRefusedAsBusy) {
  // Held by this local until the test ends, so the folder is busy for the whole download command.
  const Result<FolderLock> other = FolderLock::TryTake(temp_.folder());
  ASSERT_TRUE(other.ok());
  // A good answer is ready, so a fetch would succeed and be counted; zero requests show that the
  // folder is checked before anything is fetched.
  server_.Answer("/metar.txt", 200, Reports(5));
  ASSERT_TRUE(session_.GetMetar(DownloadOf("/metar.txt")));
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(port_.ends.size(), 1u);
  EXPECT_TRUE(port_.ends[0].busy);
  EXPECT_EQ(port_.ends[0].tip, std::string(kFolderBusyReason));
  EXPECT_EQ(port_.LastStatus(), kDownloadErrorText);
  EXPECT_EQ(server_.requests(), 0);
}

}  // namespace
}  // namespace vantrel
