// The FlightGear Tessmet, loaded through the program's own binding and
// talking to a fake FlightGear HTTP server on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "simweather/apply_weather.h"
#include "simweather/tessmet.h"
#include "testing/fake_property_server.h"
#include "testing/recording_frontend.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

using testing::FakePropertyServer;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using json = nlohmann::json;
using Requests = std::vector<FakePropertyServer::Request>;
using Writes = std::vector<FakePropertyServer::Write>;

const std::string kBoundary = "/environment/config/boundary/entry[0]/";
constexpr const char* kMetarUpdates =
    "/environment/params/metar-updates-environment";
constexpr const char* kLatitude = "/position/latitude-deg";
constexpr const char* kLongitude = "/position/longitude-deg";
constexpr const char* kAltitude = "/position/altitude-ft";
// The GETs of the library.
constexpr const char* kPositionNode = "/position";
constexpr const char* kAloftNodes = "/environment/config/aloft?d=2";

std::string Aloft(int entry) {
  return "/environment/config/aloft/entry[" + std::to_string(entry) + "]/";
}

std::string Cloud(int layer) {
  return "/environment/clouds/layer[" + std::to_string(layer) + "]/";
}

// A program folder holding the FlightGear library and a settings file that
// points it at `port`.
class FlightGearFolder {
 public:
  explicit FlightGearFolder(int port) {
    std::filesystem::copy_file(VANTREL_FLIGHTGEAR_LIBRARY,
                               folder_ / kTessmetFileName);
    std::ofstream(folder_ / "tessmet.cfg")
        << "window_class=osgViewer\nport=" << port << "\ntimeout_ms=200\n";
  }
  std::filesystem::path LibraryPath() const {
    return folder_ / kTessmetFileName;
  }

 private:
  testing::TestFolder folder_;
};

// The library in a folder of its own, connected to a fake server.
struct Rig {
  explicit Rig(FakePropertyServer::Behaviour behaviour =
                   FakePropertyServer::Behaviour::kAnswer,
               std::chrono::milliseconds reply_delay = {})
      : server(behaviour, reply_delay) {}
  FakePropertyServer server;
  FlightGearFolder folder{server.port()};
  TessmetLibrary tessmet{folder.LibraryPath()};
};

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// One expected write: a word, a bool, or a number compared to a thousandth.
struct Expected {
  std::string path;
  json value;
};
using ExpectedWrites = std::vector<Expected>;

ExpectedWrites Join(std::initializer_list<ExpectedWrites> parts) {
  ExpectedWrites all;
  for (const ExpectedWrites& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

Requests Posts(const Requests& requests) {
  Requests posts;
  std::copy_if(requests.begin(), requests.end(), std::back_inserter(posts),
               [](const auto& r) { return r.method == "POST"; });
  return posts;
}

std::vector<std::string> Gets(const Requests& requests) {
  std::vector<std::string> targets;
  for (const auto& request : requests) {
    if (request.method == "GET") targets.push_back(request.target);
  }
  return targets;
}

// The weather the POSTs among `requests` wrote, in their order. Each POST
// goes to /environment and switches FlightGear's own weather off first.
Writes WeatherOf(const Requests& requests) {
  Writes weather;
  for (const auto& post : Posts(requests)) {
    EXPECT_EQ(post.target, "/environment");
    if (post.writes.empty()) {
      ADD_FAILURE() << "a POST without writes";
      continue;
    }
    EXPECT_EQ(post.writes[0].path, kMetarUpdates);
    EXPECT_EQ(post.writes[0].value, json(false));
    weather.insert(weather.end(), post.writes.begin() + 1, post.writes.end());
  }
  return weather;
}

// The requests once the POSTs have written `count` values of weather.
Requests WaitForWeather(FakePropertyServer& server, size_t count) {
  return server.WaitFor([count](const Requests& requests) {
    size_t written = 0;
    for (const auto& post : Posts(requests)) {
      if (!post.writes.empty()) written += post.writes.size() - 1;
    }
    return written >= count;
  });
}

void ExpectWrites(const Writes& writes, const ExpectedWrites& expected) {
  ASSERT_EQ(writes.size(), expected.size());
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].path, expected[i].path) << "write " << i;
    if (expected[i].value.is_number() && writes[i].value.is_number()) {
      EXPECT_NEAR(writes[i].value.get<double>(),
                  expected[i].value.get<double>(), 1e-3)
          << "write " << i << ": " << writes[i].path;
    } else {
      EXPECT_EQ(writes[i].value, expected[i].value)
          << "write " << i << ": " << writes[i].path;
    }
  }
}

// The value each property was last given among `writes`.
std::map<std::string, json> LastWrites(const Writes& writes) {
  std::map<std::string, json> values;
  for (const auto& write : writes) values[write.path] = write.value;
  return values;
}

// A read that goes to FlightGear: the first call takes the latitude of
// the round the weather application made, if there is one.
double ReadAgain(Tessmet& tessmet) {
  tessmet.get_curr_lat();
  return tessmet.get_curr_lat();
}

// Every property in `written` holds its value on the server.
void ExpectHeld(FakePropertyServer& server,
                const std::map<std::string, json>& written) {
  for (const auto& [path, value] : written) {
    EXPECT_EQ(server.Value(path), value) << path;
  }
}

SimWeather SampleWeather() {
  SimWeather w;
  w.t0Alt = 100;
  w.t0Deg = 50;
  w.t1alt = 20000;
  w.t1Deg = 14;
  w.t2Alt = 30000;
  w.t2Deg = -4;
  w.t3alt = 40000;
  w.t3Deg = -22;
  w.Pressure = 1013.25;
  w.Visibility = 10;
  w.cl1Base = 2000;
  w.cl1Top = 3500;
  w.Cl1Coverage = 3;
  w.cl2Base = 8000;
  w.cl2Top = 9000;
  w.Cl2Coverage = 8;
  w.w0Spd = 12;
  w.w0Dir = 270;
  w.w0Turb = 50;
  w.w1Base = 5000;
  w.w1Top = 12000;
  w.w1Spd = 20;
  w.w1Dir = 280;
  w.w1Turb = 10;
  w.w2Base = 12000;
  w.w2Top = 22000;
  w.w2Spd = 35;
  w.w2Dir = 290;
  w.w2Turb = 250;
  w.w3Base = 22000;
  w.w3Top = 80000;
  w.w3Spd = 60;
  w.w3Dir = 300;
  w.w3Turb = 20;
  w.Precip = 2;
  return w;
}

// Applies the sample weather with winds on, as the program would.
Result<void> ApplySample(Tessmet& tessmet) {
  testing::RecordingFrontend frontend;
  HostSettings settings;
  settings.UnlimitedVis = 30;
  settings.MaxTurb = 100;
  settings.Wind = true;
  const CustomWeather custom;
  return ApplyWeather(SampleWeather(), CloudTypes{}, {settings, custom},
                      tessmet, frontend);
}

const Expected kAloftPressure = {Aloft(0) + "pressure-sea-level-inhg", 29.9213};

// The writes of the sample weather after its temperatures.
ExpectedWrites SampleWritesAfterTemperatures() {
  const std::string b = kBoundary;
  return {
      {b + "visibility-m", 16093.44},
      {Cloud(1) + "coverage", "overcast"},
      {Cloud(1) + "elevation-ft", 8000},
      {Cloud(1) + "thickness-ft", 1000},
      {Cloud(0) + "coverage", "scattered"},
      {Cloud(0) + "elevation-ft", 2000},
      {Cloud(0) + "thickness-ft", 1500},
      {b + "wind-speed-kt", 12},
      {b + "wind-from-heading-deg", 270},
      {b + "turbulence/magnitude-norm", 0.5},
      {Aloft(0) + "elevation-ft", 5000},
      {Aloft(0) + "wind-speed-kt", 20},
      {Aloft(0) + "wind-from-heading-deg", 280},
      {Aloft(0) + "turbulence/magnitude-norm", 0.1},
      {Aloft(0) + "temperature-degc", 5.0754},
      kAloftPressure,
      {Aloft(1) + "elevation-ft", 12000},
      {Aloft(1) + "wind-speed-kt", 35},
      {Aloft(1) + "wind-from-heading-deg", 290},
      {Aloft(1) + "turbulence/magnitude-norm", 1.0},  // capped at 100
      {Aloft(1) + "temperature-degc", -1.9598},
      kAloftPressure,
      {Aloft(2) + "elevation-ft", 22000},
      {Aloft(2) + "wind-speed-kt", 60},
      {Aloft(2) + "wind-from-heading-deg", 300},
      {Aloft(2) + "turbulence/magnitude-norm", 0.2},
      {Aloft(2) + "temperature-degc", -12.0},
      {Aloft(3) + "elevation-ft", 51000},
      {Aloft(3) + "wind-speed-kt", 60},
      {Aloft(3) + "wind-from-heading-deg", 300},
      {Aloft(3) + "turbulence/magnitude-norm", 0.2},
      {Aloft(4) + "elevation-ft", 80000},
      {Aloft(4) + "wind-speed-kt", 60},
      {Aloft(4) + "wind-from-heading-deg", 300},
      {Aloft(4) + "turbulence/magnitude-norm", 0.2},
      kAloftPressure,
      {"/environment/rain-norm", 0.4},
      {"/environment/snow-norm", 0.0},
  };
}

// The sample weather given to a FlightGear whose entries aloft are at its
// own heights: the writes of the first application. Temperatures from
// whole degrees Fahrenheit; the aloft temperatures interpolated between the
// four layers at each entry's height, none above FlightGear's tropopause
// (36,089 ft), and the column's sea-level pressure after them.
ExpectedWrites FirstSampleApplication() {
  const std::string b = kBoundary;
  return Join({
      {
          {b + "temperature-degc", 10.0},
          {b + "pressure-sea-level-inhg", 29.9213},
          {Aloft(0) + "temperature-degc", 5.0754},
          {Aloft(1) + "temperature-degc", 0.0503},
          {Aloft(2) + "temperature-degc", -7.9899},
          {Aloft(3) + "temperature-degc", -14.0},
          {Aloft(4) + "temperature-degc", -20.0},
          kAloftPressure,
      },
      SampleWritesAfterTemperatures(),
  });
}

// A fake FlightGear with its aircraft on the ground, its own weather on and
// the entries aloft at their usual heights.
void SetFlightGearsOwn(FakePropertyServer& server) {
  server.SetValue(kLatitude, 37.6188056);
  server.SetValue(kLongitude, -122.3754167);
  server.SetValue(kAltitude, 1500);
  server.SetValue(kMetarUpdates, true);
  const int elevations[] = {5000, 10000, 18000, 24000, 30000};
  for (int i = 0; i < 5; ++i) {
    server.SetValue(Aloft(i) + "elevation-ft", elevations[i]);
  }
}

// The position, the switch of FlightGear's own weather and the heights of
// the entries aloft are read together; the weather goes in one POST,
// FlightGear's own weather off first, every property in the order written.
TEST(FlightGearLibraryTest, OneApplicationWritesEveryPropertyInOrder) {
  Rig rig;
  SetFlightGearsOwn(rig.server);
  ASSERT_TRUE(ApplySample(rig.tessmet).ok());
  const ExpectedWrites expected = FirstSampleApplication();
  const Requests requests = WaitForWeather(rig.server, expected.size());
  EXPECT_THAT(Gets(requests),
              UnorderedElementsAre(kPositionNode, kMetarUpdates, kAloftNodes));
  EXPECT_EQ(Posts(requests).size(), 1u);
  ExpectWrites(WeatherOf(requests), expected);
}

// The heights of the entries aloft are read with the first position; after
// the winds have placed them the library knows them, and the next
// application reads nothing but the position and the switch.
TEST(FlightGearLibraryTest, HeightsTheLibraryWroteAreNotReadBack) {
  Rig rig;
  SetFlightGearsOwn(rig.server);
  ASSERT_TRUE(ApplySample(rig.tessmet).ok());
  // Written before the next read, which then finds FlightGear's own weather
  // off.
  WaitForWeather(rig.server, FirstSampleApplication().size());
  ASSERT_TRUE(ApplySample(rig.tessmet).ok());
  const std::string b = kBoundary;
  const ExpectedWrites expected = Join({
      FirstSampleApplication(),
      {
          {b + "temperature-degc", 10.0},
          {b + "pressure-sea-level-inhg", 29.9213},
          {Aloft(0) + "temperature-degc", 5.0754},   // at 5,000 ft
          {Aloft(1) + "temperature-degc", -1.9598},  // at 12,000 ft
          {Aloft(2) + "temperature-degc", -12.0},    // at 22,000 ft
          kAloftPressure,  // nothing at 51,000 and 80,000 ft
      },
      SampleWritesAfterTemperatures(),
  });
  const Requests requests = WaitForWeather(rig.server, expected.size());
  EXPECT_THAT(Gets(requests),
              UnorderedElementsAre(kPositionNode, kMetarUpdates, kAloftNodes,
                                   kPositionNode, kMetarUpdates));
  ExpectWrites(WeatherOf(requests), expected);
}

// FlightGear holds no temperature above its tropopause, and none colder
// than its stratosphere's -56.5 °C: an entry at 36,089 ft is given one, an
// entry higher up none, and a colder temperature is sent as -56.5.
TEST(FlightGearLibraryTest, TemperaturesOnlyWhereFlightGearKeepsThem) {
  Rig rig;
  Tessmet& tessmet = rig.tessmet;
  // -70 °F is -56.7 °C at 30,000 ft; -100 °F is -73.3 °C at 40,000 ft.
  tessmet.upd_temps(0, 59, 10000, 23, 30000, -70, 40000, -100, 1013.25);
  // The heights are unknown here: the surface and the pressure alone.
  tessmet.upd_wind3(20000, 52178, 50, 250, 0, 0);  // 20000, 36089, 52178
  const ExpectedWrites expected = {
      {kBoundary + "temperature-degc", 15.0},
      {kBoundary + "pressure-sea-level-inhg", 29.9213},
      {Aloft(0) + "pressure-sea-level-inhg", 29.9213},
      {Aloft(2) + "elevation-ft", 20000},
      {Aloft(2) + "wind-speed-kt", 50},
      {Aloft(2) + "wind-from-heading-deg", 250},
      {Aloft(2) + "turbulence/magnitude-norm", 0.0},
      {Aloft(2) + "temperature-degc", -30.8333},
      {Aloft(3) + "elevation-ft", 36089},
      {Aloft(3) + "wind-speed-kt", 50},
      {Aloft(3) + "wind-from-heading-deg", 250},
      {Aloft(3) + "turbulence/magnitude-norm", 0.0},
      {Aloft(3) + "temperature-degc", -56.5},
      {Aloft(4) + "elevation-ft", 52178},
      {Aloft(4) + "wind-speed-kt", 50},
      {Aloft(4) + "wind-from-heading-deg", 250},
      {Aloft(4) + "turbulence/magnitude-norm", 0.0},
      {Aloft(0) + "pressure-sea-level-inhg", 29.9213},
  };
  const Requests requests = WaitForWeather(rig.server, expected.size());
  EXPECT_THAT(Gets(requests), UnorderedElementsAre(kAloftNodes, kMetarUpdates));
  ExpectWrites(WeatherOf(requests), expected);
}

TEST(FlightGearLibraryTest, SnowAndClearSkyAndNoWinds) {
  Rig rig;
  Tessmet& tessmet = rig.tessmet;
  ASSERT_TRUE(tessmet.Open().ok());
  tessmet.upd_cloud1(0, 0, 0, 0, 0, 0, 0);
  tessmet.upd_cloud2(3000, 2000, 1, 0, 0, 0, 0);  // a top below the base
  tessmet.upd_RainSnow(7, 2);
  const ExpectedWrites expected = {
      {Cloud(0) + "coverage", "clear"},  {Cloud(1) + "coverage", "few"},
      {Cloud(1) + "elevation-ft", 3000}, {Cloud(1) + "thickness-ft", 0},
      {"/environment/rain-norm", 0.0},   {"/environment/snow-norm", 1.0},
  };
  ExpectWrites(WeatherOf(WaitForWeather(rig.server, expected.size())),
               expected);
}

TEST(FlightGearLibraryTest, CoverageWordsFromOktas) {
  Rig rig;
  Tessmet& tessmet = rig.tessmet;
  const std::vector<std::pair<double, std::string>> cases = {
      {1, "few"},    {2, "few"},    {3, "scattered"}, {4, "scattered"},
      {5, "broken"}, {7, "broken"}, {8, "overcast"},
  };
  for (const auto& [oktas, word] : cases) {
    tessmet.upd_cloud1(1000, 2000, oktas, 0, 8, 0, 0);
  }
  // Each call: coverage, base, thickness.
  const Writes writes = WeatherOf(WaitForWeather(rig.server, 3 * cases.size()));
  ASSERT_EQ(writes.size(), 3 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(writes[3 * i].path, Cloud(0) + "coverage");
    EXPECT_EQ(writes[3 * i].value, cases[i].second)
        << cases[i].first << " oktas";
  }
}

// The three position calls of one tracking tick and its weather application
// share one round of reads, all sent before the first answer comes, over
// connections kept open. A value already given out is read anew.
TEST(FlightGearLibraryTest, PositionIsReadFromTheAircraftInOneRound) {
  Rig rig(FakePropertyServer::Behaviour::kAnswer,
          std::chrono::milliseconds(100));
  FakePropertyServer& server = rig.server;
  SetFlightGearsOwn(server);
  server.SetValue(kAltitude, 13.2);
  EXPECT_DOUBLE_EQ(rig.tessmet.get_curr_lat(), 37.6188056);
  EXPECT_DOUBLE_EQ(rig.tessmet.get_curr_lon(), -122.3754167);
  EXPECT_DOUBLE_EQ(rig.tessmet.get_alt(), 13.2);
  const int connections = server.Connections();
  server.SetValue(kLatitude, 37.7);
  EXPECT_DOUBLE_EQ(rig.tessmet.get_curr_lat(), 37.7);
  const Requests requests = server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  // The first round asked for the heights aloft too; the second knew them.
  std::vector<std::string> first =
      Gets({requests.begin(), requests.begin() + 3});
  EXPECT_THAT(first,
              UnorderedElementsAre(kPositionNode, kMetarUpdates, kAloftNodes));
  EXPECT_THAT(Gets({requests.begin() + 3, requests.end()}),
              UnorderedElementsAre(kPositionNode, kMetarUpdates));
  std::vector<int> replies_before;
  for (const auto& request : requests) {
    replies_before.push_back(request.replies_before);
  }
  EXPECT_EQ(replies_before, (std::vector<int>{0, 0, 0, 3, 3}));
  EXPECT_EQ(server.Connections(), connections);
}

TEST(FlightGearLibraryTest, AnswerThatIsNoNumberIsNoPosition) {
  Rig rig;
  rig.server.SetValue(kLatitude, "");
  rig.server.SetValue(kAltitude, "high");
  EXPECT_THROW(rig.tessmet.get_curr_lat(), TessmetError);
  EXPECT_TRUE(std::isnan(rig.tessmet.get_alt()));
}

// An answer that is no JSON (or not all of it) is no position, but no
// failure of FlightGear either: the next read goes to it at once.
TEST(FlightGearLibraryTest, MalformedAnswerIsNoPosition) {
  const std::vector<std::string> answers = {
      "{\"children\": [{\"name\": \"latitude-deg\", \"value\": 37.6",
      "<html>busy</html>", "[1, 2, 3]", "{\"children\": 5}"};
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    Rig rig;
    rig.server.SetValue(kLatitude, 37.6188056);
    rig.server.SetRawAnswer(kPositionNode, answer);
    EXPECT_THROW(rig.tessmet.get_curr_lat(), TessmetError);
    rig.server.SetRawAnswer(kPositionNode, "");
    EXPECT_DOUBLE_EQ(ReadAgain(rig.tessmet), 37.6188056);
  }
}

// Without FlightGear the position queries tell why, and an application of
// weather goes through without a simulator to receive it.
TEST(FlightGearLibraryTest, NoSimulatorIsNoPositionAndNoWeather) {
  FlightGearFolder folder(ClosedPort());
  TessmetLibrary tessmet(folder.LibraryPath());
  ASSERT_TRUE(tessmet.Open().ok());
  try {
    tessmet.get_curr_lat();
    FAIL() << "a position without a simulator";
  } catch (const TessmetError& error) {
    EXPECT_THAT(error.what(), HasSubstr("No simulator position"));
    EXPECT_THAT(error.what(), HasSubstr(folder.LibraryPath().string()));
  }
  EXPECT_THROW(tessmet.get_curr_lon(), TessmetError);
  EXPECT_TRUE(std::isnan(tessmet.get_alt()));
  EXPECT_TRUE(ApplySample(tessmet).ok());
}

// A simulator that takes the connections but never answers costs one
// timeout; the calls after it give up at once instead of waiting again,
// and the weather waits for the pause to end.
TEST(FlightGearLibraryTest, SilentServerDoesNotHoldTheCaller) {
  Rig rig(FakePropertyServer::Behaviour::kSilent);
  EXPECT_THROW(rig.tessmet.get_curr_lat(), TessmetError);
  EXPECT_THROW(rig.tessmet.get_curr_lon(), TessmetError);
  EXPECT_TRUE(ApplySample(rig.tessmet).ok());
  // Long enough for a POST to have come, had one been sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Requests requests = rig.server.Requests();
  EXPECT_THAT(Gets(requests),
              UnorderedElementsAre(kPositionNode, kMetarUpdates, kAloftNodes));
  EXPECT_TRUE(Posts(requests).empty());
}

// FlightGear restarted: the closed connection is noticed at the next read,
// and everything written before goes again, in the order it was last
// written; the program applies nothing.
TEST(FlightGearLibraryTest, RestartedFlightGearGetsTheWeatherBack) {
  Rig rig;
  FakePropertyServer& server = rig.server;
  SetFlightGearsOwn(server);
  server.SetValue(kMetarUpdates, false);  // as FlightGear may be started
  ASSERT_TRUE(ApplySample(rig.tessmet).ok());
  const Requests before =
      WaitForWeather(server, FirstSampleApplication().size());
  const std::map<std::string, json> written = LastWrites(WeatherOf(before));
  server.WaitUntilAnswered();
  server.Restart();
  ASSERT_EQ(server.Value(kBoundary + "wind-speed-kt"), std::nullopt);
  // Long before the next tick the closing has reached this end.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  EXPECT_DOUBLE_EQ(ReadAgain(rig.tessmet), 37.6188056);
  const Requests after =
      WaitForWeather(server, WeatherOf(before).size() + written.size());
  ExpectHeld(server, written);
  EXPECT_EQ(server.Value(kMetarUpdates), json(false));

  // The replay: one write per property, in the order of the last writes,
  // so that an entry's temperature follows its height and the column's
  // pressure follows the temperatures.
  const Requests posts = Posts(after);
  ASSERT_EQ(posts.size(), Posts(before).size() + 1);
  const Writes replay = WeatherOf({posts.back()});
  EXPECT_EQ(replay.size(), written.size());
  EXPECT_EQ(LastWrites(replay), written);
  const auto position = [&](const std::string& path) {
    return std::find_if(replay.begin(), replay.end(),
                        [&](const auto& write) { return write.path == path; }) -
           replay.begin();
  };
  EXPECT_LT(position(Aloft(2) + "elevation-ft"),
            position(Aloft(2) + "temperature-degc"));
  EXPECT_LT(position(Aloft(2) + "temperature-degc"),
            position(Aloft(0) + "pressure-sea-level-inhg"));
  EXPECT_LT(position(kBoundary + "temperature-degc"),
            position(kBoundary + "pressure-sea-level-inhg"));
}

// A weather scenario chosen in FlightGear's dialog turns its own weather on
// again between two applications. The next read finds it on, and writes
// everything again with it off; while it stays off, reads write nothing.
TEST(FlightGearLibraryTest, WeatherTakenBackByFlightGearIsWrittenAgain) {
  const std::vector<std::pair<json, bool>> cases = {
      {true, true}, {1, true}, {"true", true}, {false, false}, {0, false}};
  for (const auto& [flag, taken_back] : cases) {
    SCOPED_TRACE("the switch reads " + flag.dump());
    Rig rig;
    FakePropertyServer& server = rig.server;
    SetFlightGearsOwn(server);
    ASSERT_TRUE(ApplySample(rig.tessmet).ok());
    const size_t before =
        WeatherOf(WaitForWeather(server, FirstSampleApplication().size()))
            .size();
    const std::map<std::string, json> written =
        LastWrites(WeatherOf(server.Requests()));
    // FlightGear's own weather, as it replaces the written values.
    server.SetValue(kMetarUpdates, flag);
    server.SetValue(kBoundary + "wind-speed-kt", 3);
    server.SetValue(Aloft(2) + "elevation-ft", 18000);

    EXPECT_DOUBLE_EQ(ReadAgain(rig.tessmet), 37.6188056);
    // A write after the read: it goes with or after what the read sent.
    rig.tessmet.upd_RainSnow(2, 1);
    const size_t expected = taken_back ? written.size() : 2;
    const Writes writes = WeatherOf(WaitForWeather(server, before + expected));
    const Writes after(writes.begin() + static_cast<long>(before),
                       writes.end());
    EXPECT_EQ(after.size(), expected);
    if (taken_back) {
      ExpectHeld(server, written);
      EXPECT_EQ(server.Value(kMetarUpdates), json(false));
    } else {
      EXPECT_EQ(server.Value(kBoundary + "wind-speed-kt"), json(3));
    }
  }
}

// Weather applied while FlightGear cannot be reached is not lost: it goes
// with the first call after the pause between tries.
TEST(FlightGearLibraryTest, WeatherAppliedWhileFlightGearIsGoneReachesItLater) {
  Rig rig(FakePropertyServer::Behaviour::kSilent);
  FakePropertyServer& server = rig.server;
  EXPECT_THROW(rig.tessmet.get_curr_lat(), TessmetError);  // one timeout
  rig.tessmet.upd_visib(3);
  rig.tessmet.upd_wind0(0, 15, 200, 0, 0);
  // The retry pause of the library is five seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(5200));
  EXPECT_TRUE(Posts(server.Requests()).empty());
  rig.tessmet.upd_RainSnow(0, 1);
  const Writes writes = WeatherOf(WaitForWeather(server, 6));
  ASSERT_EQ(writes.size(), 6u);
  const std::map<std::string, json> written = LastWrites(writes);
  EXPECT_NEAR(written.at(kBoundary + "visibility-m").get<double>(), 4828.032,
              1e-3);
  EXPECT_EQ(written.at(kBoundary + "wind-speed-kt"), json(15));
  EXPECT_EQ(written.at("/environment/rain-norm"), json(0.0));
}

// A program that applies weather and ends at once (vantrelctl apply) leaves
// the weather with FlightGear: the library sends what waits as it ends. The
// program is a child of the test; the server answers only after it ended,
// and finds its request waiting.
TEST(FlightGearLibraryDeathTest, WeatherOfAProgramThatEndsAtOnceIsSent) {
  FakePropertyServer server(FakePropertyServer::Behaviour::kAnswer, {},
                            FakePropertyServer::Start::kLater);
  FlightGearFolder folder(server.port());
  EXPECT_EXIT(
      {
        TessmetLibrary tessmet(folder.LibraryPath());
        tessmet.upd_visib(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  server.StartServing();
  const Writes writes = WeatherOf(WaitForWeather(server, 1));
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, kBoundary + "visibility-m");
}

}  // namespace
}  // namespace vantrel
