// The FlightGear Tessmet, loaded through the program's own binding and
// talking to a fake property server on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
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

using ::testing::ElementsAre;
using testing::FakePropertyServer;
using ::testing::HasSubstr;

const std::string kBoundary = "/environment/config/boundary/entry[0]/";
constexpr const char* kMetarUpdates =
    "/environment/params/metar-updates-environment";
constexpr const char* kMetarOff =
    "set /environment/params/metar-updates-environment false";
constexpr const char* kLatitude = "/position/latitude-deg";
constexpr const char* kLongitude = "/position/longitude-deg";
constexpr const char* kAltitude = "/position/altitude-ft";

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
        << "window_class=osgViewer\nhost=127.0.0.1\nport=" << port
        << "\ntimeout_ms=200\n";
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

// One expected line: a "get", a "set" with a word, or a "set" with a number
// compared to a thousandth.
struct Expected {
  std::string line;
  std::optional<double> number;
};
using ExpectedLines = std::vector<Expected>;

Expected Get(const std::string& path) { return {"get " + path, {}}; }
Expected Set(const std::string& path, const std::string& word) {
  return {"set " + path + " " + word, {}};
}
Expected Set(const std::string& path, double number) {
  return {"set " + path, number};
}

// A batch of writes as the library sends it: FlightGear's own weather off,
// then the writes.
ExpectedLines Batch(const ExpectedLines& writes) {
  ExpectedLines lines{{kMetarOff, {}}};
  lines.insert(lines.end(), writes.begin(), writes.end());
  return lines;
}

// One read: the paths, then the switch of FlightGear's own weather.
ExpectedLines Round(const std::vector<std::string>& paths) {
  ExpectedLines lines;
  for (const std::string& path : paths) lines.push_back(Get(path));
  lines.push_back(Get(kMetarUpdates));
  return lines;
}

ExpectedLines PositionRound() {
  return Round({kLatitude, kLongitude, kAltitude});
}

// A new connection: data mode, then FlightGear's own weather off.
ExpectedLines Greeting() { return {{"data", {}}, {kMetarOff, {}}}; }

ExpectedLines Join(std::initializer_list<ExpectedLines> parts) {
  ExpectedLines all;
  for (const ExpectedLines& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

void ExpectLines(const std::vector<std::string>& lines,
                 const ExpectedLines& expected) {
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const Expected& want = expected[i];
    if (!want.number) {
      EXPECT_EQ(lines[i], want.line) << "line " << i;
      continue;
    }
    const std::string prefix = want.line + " ";
    ASSERT_EQ(lines[i].rfind(prefix, 0), 0u)
        << "line " << i << ": " << lines[i] << ", expected " << want.line;
    EXPECT_NEAR(std::stod(lines[i].substr(prefix.size())), *want.number, 1e-3)
        << "line " << i << ": " << lines[i];
  }
}

// The value each property of the weather was last given by the "set" lines
// among `lines` (the switch of FlightGear's own weather aside).
std::map<std::string, std::string> LastWrites(
    const std::vector<std::string>& lines) {
  std::map<std::string, std::string> values;
  for (const std::string& line : lines) {
    if (line.rfind("set ", 0) != 0 || line == kMetarOff) continue;
    const size_t space = line.find(' ', 4);
    values[line.substr(4, space - 4)] = line.substr(space + 1);
  }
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
                const std::map<std::string, std::string>& written) {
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

const Expected kAloftPressure =
    Set(Aloft(0) + "pressure-sea-level-inhg", 29.9213);

// The writes of the sample weather after its temperatures.
ExpectedLines SampleWritesAfterTemperatures() {
  const std::string b = kBoundary;
  return Join({
      Batch({Set(b + "visibility-m", 16093.44)}),
      Batch({
          Set(Cloud(1) + "coverage", "overcast"),
          Set(Cloud(1) + "elevation-ft", 8000.0),
          Set(Cloud(1) + "thickness-ft", 1000.0),
      }),
      Batch({
          Set(Cloud(0) + "coverage", "scattered"),
          Set(Cloud(0) + "elevation-ft", 2000.0),
          Set(Cloud(0) + "thickness-ft", 1500.0),
      }),
      Batch({
          Set(b + "wind-speed-kt", 12.0),
          Set(b + "wind-from-heading-deg", 270.0),
          Set(b + "turbulence/magnitude-norm", 0.5),
      }),
      Batch({
          Set(Aloft(0) + "elevation-ft", 5000.0),
          Set(Aloft(0) + "wind-speed-kt", 20.0),
          Set(Aloft(0) + "wind-from-heading-deg", 280.0),
          Set(Aloft(0) + "turbulence/magnitude-norm", 0.1),
          Set(Aloft(0) + "temperature-degc", 5.0754),
          kAloftPressure,
      }),
      Batch({
          Set(Aloft(1) + "elevation-ft", 12000.0),
          Set(Aloft(1) + "wind-speed-kt", 35.0),
          Set(Aloft(1) + "wind-from-heading-deg", 290.0),
          Set(Aloft(1) + "turbulence/magnitude-norm", 1.0),  // capped at 100
          Set(Aloft(1) + "temperature-degc", -1.9598),
          kAloftPressure,
      }),
      Batch({
          Set(Aloft(2) + "elevation-ft", 22000.0),
          Set(Aloft(2) + "wind-speed-kt", 60.0),
          Set(Aloft(2) + "wind-from-heading-deg", 300.0),
          Set(Aloft(2) + "turbulence/magnitude-norm", 0.2),
          Set(Aloft(2) + "temperature-degc", -12.0),
          Set(Aloft(3) + "elevation-ft", 51000.0),
          Set(Aloft(3) + "wind-speed-kt", 60.0),
          Set(Aloft(3) + "wind-from-heading-deg", 300.0),
          Set(Aloft(3) + "turbulence/magnitude-norm", 0.2),
          Set(Aloft(4) + "elevation-ft", 80000.0),
          Set(Aloft(4) + "wind-speed-kt", 60.0),
          Set(Aloft(4) + "wind-from-heading-deg", 300.0),
          Set(Aloft(4) + "turbulence/magnitude-norm", 0.2),
          kAloftPressure,
      }),
      Batch({
          Set("/environment/rain-norm", 0.4),
          Set("/environment/snow-norm", 0.0),
      }),
  });
}

// The sample weather given to a FlightGear whose entries aloft are at its
// own heights: the lines of the first application.
ExpectedLines FirstSampleApplication() {
  const std::string b = kBoundary;
  // Temperatures from whole degrees Fahrenheit; the aloft temperatures
  // interpolated between the four layers at each entry's height, none
  // above FlightGear's tropopause (36,089 ft), and the column's sea-level
  // pressure after them.
  return Join({
      Greeting(),
      PositionRound(),
      Round({Aloft(0) + "elevation-ft", Aloft(1) + "elevation-ft",
             Aloft(2) + "elevation-ft", Aloft(3) + "elevation-ft",
             Aloft(4) + "elevation-ft"}),
      Batch({
          Set(b + "temperature-degc", 10.0),
          Set(b + "pressure-sea-level-inhg", 29.9213),
          Set(Aloft(0) + "temperature-degc", 5.0754),
          Set(Aloft(1) + "temperature-degc", 0.0503),
          Set(Aloft(2) + "temperature-degc", -7.9899),
          Set(Aloft(3) + "temperature-degc", -14.0),
          Set(Aloft(4) + "temperature-degc", -20.0),
          kAloftPressure,
      }),
      SampleWritesAfterTemperatures(),
  });
}

// A fake FlightGear with its aircraft on the ground and the entries aloft
// at their usual heights.
void SetFlightGearsOwn(FakePropertyServer& server) {
  server.SetValue(kLatitude, "37.6188056");
  server.SetValue(kLongitude, "-122.3754167");
  server.SetValue(kAltitude, "1500");
  server.SetValue(kMetarUpdates, "true");
  const char* elevations[] = {"5000", "10000", "18000", "24000", "30000"};
  for (int i = 0; i < 5; ++i) {
    server.SetValue(Aloft(i) + "elevation-ft", elevations[i]);
  }
}

TEST(FlightGearLibraryTest, OneApplicationWritesEveryPropertyInOrder) {
  Rig rig;
  SetFlightGearsOwn(rig.server);
  ASSERT_TRUE(ApplySample(rig.tessmet).ok());
  const ExpectedLines expected = FirstSampleApplication();
  ExpectLines(rig.server.WaitForLines(expected.size()), expected);
}

// The heights of the entries aloft are read in one round the first time;
// after the winds have placed them the library knows them, and the next
// application reads nothing but the position (the altitude was given out,
// so the round is new).
TEST(FlightGearLibraryTest, HeightsTheLibraryWroteAreNotReadBack) {
  Rig rig;
  SetFlightGearsOwn(rig.server);
  ASSERT_TRUE(ApplySample(rig.tessmet).ok());
  ASSERT_TRUE(ApplySample(rig.tessmet).ok());
  const std::string b = kBoundary;
  const ExpectedLines expected = Join({
      FirstSampleApplication(),
      PositionRound(),
      Batch({
          Set(b + "temperature-degc", 10.0),
          Set(b + "pressure-sea-level-inhg", 29.9213),
          Set(Aloft(0) + "temperature-degc", 5.0754),   // at 5,000 ft
          Set(Aloft(1) + "temperature-degc", -1.9598),  // at 12,000 ft
          Set(Aloft(2) + "temperature-degc", -12.0),    // at 22,000 ft
          kAloftPressure,  // nothing at 51,000 and 80,000 ft
      }),
      SampleWritesAfterTemperatures(),
  });
  ExpectLines(rig.server.WaitForLines(expected.size()), expected);
}

// FlightGear holds no temperature above its tropopause, and none colder
// than its stratosphere's -56.5 °C: an entry at 36,089 ft is given one, an
// entry higher up none, and a colder temperature is sent as -56.5.
TEST(FlightGearLibraryTest, TemperaturesOnlyWhereFlightGearKeepsThem) {
  Rig rig;
  Tessmet& tessmet = rig.tessmet;
  // -70 °F is -56.7 °C at 30,000 ft; -100 °F is -73.3 °C at 40,000 ft.
  tessmet.upd_temps(0, 59, 10000, 23, 30000, -70, 40000, -100, 1013.25);
  // The greeting, the heights (unknown here), the surface and the pressure.
  const size_t before = 2 + 6 + 4;
  ASSERT_EQ(rig.server.WaitForLines(before).size(), before);
  tessmet.upd_wind3(20000, 52178, 50, 250, 0, 0);  // 20000, 36089, 52178
  const std::string at_tropopause = Aloft(3) + "temperature-degc";
  const ExpectedLines expected = Batch({
      Set(Aloft(2) + "elevation-ft", 20000.0),
      Set(Aloft(2) + "wind-speed-kt", 50.0),
      Set(Aloft(2) + "wind-from-heading-deg", 250.0),
      Set(Aloft(2) + "turbulence/magnitude-norm", 0.0),
      Set(Aloft(2) + "temperature-degc", -30.8333),
      Set(Aloft(3) + "elevation-ft", 36089.0),
      Set(Aloft(3) + "wind-speed-kt", 50.0),
      Set(Aloft(3) + "wind-from-heading-deg", 250.0),
      Set(Aloft(3) + "turbulence/magnitude-norm", 0.0),
      Set(Aloft(3) + "temperature-degc", -56.5),
      Set(Aloft(4) + "elevation-ft", 52178.0),
      Set(Aloft(4) + "wind-speed-kt", 50.0),
      Set(Aloft(4) + "wind-from-heading-deg", 250.0),
      Set(Aloft(4) + "turbulence/magnitude-norm", 0.0),
      Set(Aloft(0) + "pressure-sea-level-inhg", 29.9213),
  });
  std::vector<std::string> lines =
      rig.server.WaitForLines(before + expected.size());
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
  ExpectLines(lines, expected);
}

TEST(FlightGearLibraryTest, SnowAndClearSkyAndNoWinds) {
  Rig rig;
  Tessmet& tessmet = rig.tessmet;
  ASSERT_TRUE(tessmet.Open().ok());
  tessmet.upd_cloud1(0, 0, 0, 0, 0, 0, 0);
  tessmet.upd_cloud2(3000, 2000, 1, 0, 0, 0, 0);  // a top below the base
  tessmet.upd_RainSnow(7, 2);
  const ExpectedLines expected = Join({
      Greeting(),
      Batch({Set(Cloud(0) + "coverage", "clear")}),
      Batch({
          Set(Cloud(1) + "coverage", "few"),
          Set(Cloud(1) + "elevation-ft", 3000.0),
          Set(Cloud(1) + "thickness-ft", 0.0),
      }),
      Batch({
          Set("/environment/rain-norm", 0.0),
          Set("/environment/snow-norm", 1.0),
      }),
  });
  ExpectLines(rig.server.WaitForLines(expected.size()), expected);
}

TEST(FlightGearLibraryTest, CoverageWordsFromOktas) {
  Rig rig;
  Tessmet& tessmet = rig.tessmet;
  FakePropertyServer& server = rig.server;
  const std::vector<std::pair<double, std::string>> cases = {
      {1, "few"},    {2, "few"},    {3, "scattered"}, {4, "scattered"},
      {5, "broken"}, {7, "broken"}, {8, "overcast"},
  };
  for (const auto& [oktas, word] : cases) {
    tessmet.upd_cloud1(1000, 2000, oktas, 0, 8, 0, 0);
  }
  // Each call: FlightGear's weather off, coverage, base, thickness.
  const std::vector<std::string> lines =
      server.WaitForLines(2 + 4 * cases.size());
  ASSERT_EQ(lines.size(), 2 + 4 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(lines[3 + 4 * i],
              "set " + Cloud(0) + "coverage " + cases[i].second)
        << cases[i].first << " oktas";
  }
}

// The three position calls of one tracking tick and its weather application
// share one read of FlightGear: all its lines are sent before the first
// reply comes. A value already given out is read anew.
TEST(FlightGearLibraryTest, PositionIsReadFromTheAircraftInOneRound) {
  Rig rig(FakePropertyServer::Behaviour::kAnswer,
          std::chrono::milliseconds(100));
  FakePropertyServer& server = rig.server;
  server.SetValue(kLatitude, "37.6188056");
  server.SetValue(kLongitude, "-122.3754167");
  server.SetValue(kAltitude, "13.2");
  EXPECT_DOUBLE_EQ(rig.tessmet.get_curr_lat(), 37.6188056);
  EXPECT_DOUBLE_EQ(rig.tessmet.get_curr_lon(), -122.3754167);
  EXPECT_DOUBLE_EQ(rig.tessmet.get_alt(), 13.2);
  server.SetValue(kLatitude, "37.7");
  EXPECT_DOUBLE_EQ(rig.tessmet.get_curr_lat(), 37.7);
  const ExpectedLines expected =
      Join({Greeting(), PositionRound(), PositionRound()});
  ExpectLines(server.WaitForLines(expected.size()), expected);
  // No reply had gone out while a round's lines were still coming.
  EXPECT_THAT(server.RepliesBefore(),
              ElementsAre(0, 0, 0, 0, 0, 0, 4, 4, 4, 4));
  EXPECT_EQ(server.Connections(), 1);
}

TEST(FlightGearLibraryTest, AnswerThatIsNoNumberIsNoPosition) {
  Rig rig;
  rig.server.SetValue(kLatitude, "");
  rig.server.SetValue(kAltitude, "high");
  EXPECT_THROW(rig.tessmet.get_curr_lat(), TessmetError);
  EXPECT_TRUE(std::isnan(rig.tessmet.get_alt()));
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

// A simulator that takes the connection but never answers costs one
// timeout; the calls after it give up at once instead of waiting again.
TEST(FlightGearLibraryTest, SilentServerDoesNotHoldTheCaller) {
  Rig rig(FakePropertyServer::Behaviour::kSilent);
  EXPECT_THROW(rig.tessmet.get_curr_lat(), TessmetError);
  EXPECT_THROW(rig.tessmet.get_curr_lon(), TessmetError);
  EXPECT_TRUE(ApplySample(rig.tessmet).ok());
  const ExpectedLines expected = Join({Greeting(), PositionRound()});
  ExpectLines(rig.server.WaitForLines(expected.size()), expected);
  EXPECT_EQ(rig.server.Connections(), 1);
}

// FlightGear restarted: the closed connection is noticed at the next read,
// and the new one is given everything written before, in the order it was
// last written, before the read; the program applies nothing.
TEST(FlightGearLibraryTest, RestartedFlightGearGetsTheWeatherBack) {
  Rig rig;
  FakePropertyServer& server = rig.server;
  SetFlightGearsOwn(server);
  ASSERT_TRUE(ApplySample(rig.tessmet).ok());
  const std::vector<std::string> before =
      server.WaitForLines(FirstSampleApplication().size());
  const std::map<std::string, std::string> written = LastWrites(before);
  server.Restart();
  ASSERT_EQ(server.Value(kBoundary + "wind-speed-kt"), std::nullopt);
  // Long before the next tick the closing has reached this end.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  EXPECT_DOUBLE_EQ(ReadAgain(rig.tessmet), 37.6188056);
  ExpectHeld(server, written);
  EXPECT_EQ(server.Value(kMetarUpdates), "false");
  EXPECT_EQ(server.Connections(), 2);

  // The replay: one line per property, in the order of the last writes, so
  // that an entry's temperature follows its height and the column's
  // pressure follows the temperatures.
  std::vector<std::string> replay = server.Lines();
  replay.erase(replay.begin(),
               replay.begin() + static_cast<long>(before.size()));
  ASSERT_GE(replay.size(), 2 + written.size());
  EXPECT_EQ(replay[0], "data");
  EXPECT_EQ(replay[1], kMetarOff);
  const auto position = [&](const std::string& path) {
    return std::find_if(replay.begin(), replay.end(),
                        [&](const std::string& line) {
                          return line.rfind("set " + path + " ", 0) == 0;
                        }) -
           replay.begin();
  };
  EXPECT_LT(position(Aloft(2) + "elevation-ft"),
            position(Aloft(2) + "temperature-degc"));
  EXPECT_LT(position(Aloft(2) + "temperature-degc"),
            position(Aloft(0) + "pressure-sea-level-inhg"));
  EXPECT_LT(position(kBoundary + "temperature-degc"),
            position(kBoundary + "pressure-sea-level-inhg"));
  const std::vector<std::string> sets(
      replay.begin() + 2,
      replay.begin() + 2 + static_cast<long>(written.size()));
  EXPECT_EQ(LastWrites(sets), written);
}

// A weather scenario chosen in FlightGear's dialog turns its own weather on
// again. The next read finds it on, and writes everything again with it
// off; while it stays off, reads write nothing.
TEST(FlightGearLibraryTest, WeatherTakenBackByFlightGearIsWrittenAgain) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"true", true}, {"1", true}, {"false", false}, {"0", false}};
  for (const auto& [flag, taken_back] : cases) {
    SCOPED_TRACE("the switch reads " + flag);
    Rig rig;
    FakePropertyServer& server = rig.server;
    SetFlightGearsOwn(server);
    ASSERT_TRUE(ApplySample(rig.tessmet).ok());
    const std::vector<std::string> before =
        server.WaitForLines(FirstSampleApplication().size());
    const std::map<std::string, std::string> written = LastWrites(before);
    // FlightGear's own weather, as it replaces the written values.
    server.SetValue(kMetarUpdates, flag);
    server.SetValue(kBoundary + "wind-speed-kt", "3");
    server.SetValue(Aloft(2) + "elevation-ft", "18000");

    EXPECT_DOUBLE_EQ(ReadAgain(rig.tessmet), 37.6188056);
    // One more read: answered once the server has taken what came before.
    rig.tessmet.get_curr_lat();
    if (taken_back) {
      ExpectHeld(server, written);
      EXPECT_EQ(server.Value(kMetarUpdates), "false");
    } else {
      EXPECT_EQ(server.Value(kBoundary + "wind-speed-kt"), "3");
    }
    std::vector<std::string> after = server.Lines();
    after.erase(after.begin(),
                after.begin() + static_cast<long>(before.size()));
    const size_t writes = static_cast<size_t>(std::count_if(
        after.begin(), after.end(),
        [](const std::string& line) { return line.rfind("set ", 0) == 0; }));
    EXPECT_EQ(writes, taken_back ? 1 + written.size() : 0);
  }
}

// Weather applied while FlightGear cannot be reached is not lost: the
// connection opened when it answers again (after the pause between tries)
// brings it.
TEST(FlightGearLibraryTest, WeatherAppliedWhileFlightGearIsGoneReachesItLater) {
  Rig rig(FakePropertyServer::Behaviour::kSilent);
  FakePropertyServer& server = rig.server;
  EXPECT_THROW(rig.tessmet.get_curr_lat(), TessmetError);  // one timeout
  rig.tessmet.upd_visib(3);
  rig.tessmet.upd_wind0(0, 15, 200, 0, 0);
  EXPECT_EQ(server.Value(kBoundary + "visibility-m"), std::nullopt);
  EXPECT_EQ(server.Connections(), 1);
  // The retry pause of the library is five seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(5200));
  rig.tessmet.upd_RainSnow(0, 1);
  // The greeting and a round; a greeting with the four earlier writes; the
  // new batch.
  const std::vector<std::string> lines = server.WaitForLines(6 + 6 + 3);
  ASSERT_EQ(lines.size(), 6u + 6 + 3);
  EXPECT_EQ(server.Connections(), 2);
  const std::map<std::string, std::string> written = LastWrites(lines);
  EXPECT_NEAR(std::stod(written.at(kBoundary + "visibility-m")), 4828.032,
              1e-3);
  EXPECT_EQ(written.at(kBoundary + "wind-speed-kt"), "15");
  EXPECT_EQ(written.at("/environment/rain-norm"), "0");
}

}  // namespace
}  // namespace vantrel
