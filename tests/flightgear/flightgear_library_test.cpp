// The FlightGear Tessmet, loaded through the program's own binding and
// talking to a fake property server on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fake_property_server.h"
#include "simweather/apply_weather.h"
#include "simweather/tessmet.h"
#include "testing/recording_frontend.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

using ::testing::ElementsAre;
using testing::FakePropertyServer;
using ::testing::HasSubstr;

constexpr const char* kBoundary = "/environment/config/boundary/entry[0]/";
constexpr const char* kMetarOff =
    "set /environment/params/metar-updates-environment false";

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
                   FakePropertyServer::Behaviour::kAnswer)
      : server(behaviour) {}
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

Expected Get(const std::string& path) { return {"get " + path, {}}; }
Expected Set(const std::string& path, const std::string& word) {
  return {"set " + path + " " + word, {}};
}
Expected Set(const std::string& path, double number) {
  return {"set " + path, number};
}

void ExpectLines(const std::vector<std::string>& lines,
                 const std::vector<Expected>& expected) {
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
std::optional<std::string> ApplySample(Tessmet& tessmet) {
  testing::RecordingFrontend frontend;
  HostSettings settings;
  settings.UnlimitedVis = 30;
  settings.MaxTurb = 100;
  settings.Wind = true;
  const CustomWeather custom;
  return ApplyWeather(SampleWeather(), CloudTypes{}, {settings, custom},
                      tessmet, frontend);
}

TEST(FlightGearLibraryTest, OneApplicationWritesEveryPropertyInOrder) {
  FakePropertyServer server;
  server.SetValue("/position/altitude-ft", "1500");
  const char* elevations[] = {"5000", "10000", "18000", "24000", "30000"};
  for (int i = 0; i < 5; ++i) {
    server.SetValue(Aloft(i) + "elevation-ft", elevations[i]);
  }
  FlightGearFolder folder(server.port());
  TessmetLibrary tessmet(folder.LibraryPath());
  ASSERT_EQ(ApplySample(tessmet), std::nullopt);

  const std::string b = kBoundary;
  // Temperatures from whole degrees Fahrenheit; the aloft temperatures
  // interpolated between the four layers at each entry's height.
  const std::vector<Expected> expected = {
      {"data", {}},
      {kMetarOff, {}},
      Get("/position/altitude-ft"),
      Set(b + "temperature-degc", 10.0),
      Set(b + "pressure-sea-level-inhg", 29.9213),
      Get(Aloft(0) + "elevation-ft"),
      Set(Aloft(0) + "temperature-degc", 5.0754),
      Get(Aloft(1) + "elevation-ft"),
      Set(Aloft(1) + "temperature-degc", 0.0503),
      Get(Aloft(2) + "elevation-ft"),
      Set(Aloft(2) + "temperature-degc", -7.9899),
      Get(Aloft(3) + "elevation-ft"),
      Set(Aloft(3) + "temperature-degc", -14.0),
      Get(Aloft(4) + "elevation-ft"),
      Set(Aloft(4) + "temperature-degc", -20.0),
      Set(b + "visibility-m", 16093.44),
      Set(Cloud(1) + "coverage", "overcast"),
      Set(Cloud(1) + "elevation-ft", 8000.0),
      Set(Cloud(1) + "thickness-ft", 1000.0),
      Set(Cloud(0) + "coverage", "scattered"),
      Set(Cloud(0) + "elevation-ft", 2000.0),
      Set(Cloud(0) + "thickness-ft", 1500.0),
      Set(b + "wind-speed-kt", 12.0),
      Set(b + "wind-from-heading-deg", 270.0),
      Set(b + "turbulence/magnitude-norm", 0.5),
      Set(Aloft(0) + "elevation-ft", 5000.0),
      Set(Aloft(0) + "wind-speed-kt", 20.0),
      Set(Aloft(0) + "wind-from-heading-deg", 280.0),
      Set(Aloft(0) + "turbulence/magnitude-norm", 0.1),
      Set(Aloft(0) + "temperature-degc", 5.0754),
      Set(Aloft(1) + "elevation-ft", 12000.0),
      Set(Aloft(1) + "wind-speed-kt", 35.0),
      Set(Aloft(1) + "wind-from-heading-deg", 290.0),
      Set(Aloft(1) + "turbulence/magnitude-norm", 1.0),  // capped at 100
      Set(Aloft(1) + "temperature-degc", -1.9598),
      Set(Aloft(2) + "elevation-ft", 22000.0),
      Set(Aloft(2) + "wind-speed-kt", 60.0),
      Set(Aloft(2) + "wind-from-heading-deg", 300.0),
      Set(Aloft(2) + "turbulence/magnitude-norm", 0.2),
      Set(Aloft(2) + "temperature-degc", -12.0),
      Set(Aloft(3) + "elevation-ft", 51000.0),
      Set(Aloft(3) + "wind-speed-kt", 60.0),
      Set(Aloft(3) + "wind-from-heading-deg", 300.0),
      Set(Aloft(3) + "turbulence/magnitude-norm", 0.2),
      Set(Aloft(3) + "temperature-degc", -30.0),
      Set(Aloft(4) + "elevation-ft", 80000.0),
      Set(Aloft(4) + "wind-speed-kt", 60.0),
      Set(Aloft(4) + "wind-from-heading-deg", 300.0),
      Set(Aloft(4) + "turbulence/magnitude-norm", 0.2),
      Set(Aloft(4) + "temperature-degc", -30.0),
      Set("/environment/rain-norm", 0.4),
      Set("/environment/snow-norm", 0.0),
  };
  ExpectLines(server.WaitForLines(expected.size()), expected);
}

TEST(FlightGearLibraryTest, SnowAndClearSkyAndNoWinds) {
  Rig rig;
  Tessmet& tessmet = rig.tessmet;
  ASSERT_EQ(tessmet.Open(), std::nullopt);
  tessmet.upd_cloud1(0, 0, 0, 0, 0, 0, 0);
  tessmet.upd_cloud2(3000, 2000, 1, 0, 0, 0, 0);  // a top below the base
  tessmet.upd_RainSnow(7, 2);
  const std::vector<Expected> expected = {
      {"data", {}},
      {kMetarOff, {}},
      Set(Cloud(0) + "coverage", "clear"),
      Set(Cloud(1) + "coverage", "few"),
      Set(Cloud(1) + "elevation-ft", 3000.0),
      Set(Cloud(1) + "thickness-ft", 0.0),
      Set("/environment/rain-norm", 0.0),
      Set("/environment/snow-norm", 1.0),
  };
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
  const std::vector<std::string> lines =
      server.WaitForLines(2 + 3 * cases.size());
  ASSERT_EQ(lines.size(), 2 + 3 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(lines[2 + 3 * i],
              "set " + Cloud(0) + "coverage " + cases[i].second)
        << cases[i].first << " oktas";
  }
}

TEST(FlightGearLibraryTest, PositionIsReadFromTheAircraft) {
  FakePropertyServer server;
  server.SetValue("/position/latitude-deg", "37.6188056");
  server.SetValue("/position/longitude-deg", "-122.3754167");
  server.SetValue("/position/altitude-ft", "13.2");
  FlightGearFolder folder(server.port());
  TessmetLibrary tessmet(folder.LibraryPath());
  EXPECT_DOUBLE_EQ(tessmet.get_curr_lat(), 37.6188056);
  EXPECT_DOUBLE_EQ(tessmet.get_curr_lon(), -122.3754167);
  EXPECT_DOUBLE_EQ(tessmet.get_alt(), 13.2);
  // One connection for all three.
  EXPECT_EQ(server.Connections(), 1);
}

TEST(FlightGearLibraryTest, AnswerThatIsNoNumberIsNoPosition) {
  FakePropertyServer server;
  server.SetValue("/position/latitude-deg", "");
  server.SetValue("/position/altitude-ft", "high");
  FlightGearFolder folder(server.port());
  TessmetLibrary tessmet(folder.LibraryPath());
  EXPECT_THROW(tessmet.get_curr_lat(), TessmetError);
  EXPECT_TRUE(std::isnan(tessmet.get_alt()));
}

// Without FlightGear the position queries tell why, and an application of
// weather goes through without a simulator to receive it.
TEST(FlightGearLibraryTest, NoSimulatorIsNoPositionAndNoWeather) {
  FlightGearFolder folder(ClosedPort());
  TessmetLibrary tessmet(folder.LibraryPath());
  ASSERT_EQ(tessmet.Open(), std::nullopt);
  try {
    tessmet.get_curr_lat();
    FAIL() << "a position without a simulator";
  } catch (const TessmetError& error) {
    EXPECT_THAT(error.what(), HasSubstr("No simulator position"));
    EXPECT_THAT(error.what(), HasSubstr(folder.LibraryPath().string()));
  }
  EXPECT_THROW(tessmet.get_curr_lon(), TessmetError);
  EXPECT_TRUE(std::isnan(tessmet.get_alt()));
  EXPECT_EQ(ApplySample(tessmet), std::nullopt);
}

// A simulator that takes the connection but never answers costs one
// timeout; the calls after it give up at once instead of waiting again.
TEST(FlightGearLibraryTest, SilentServerDoesNotHoldTheCaller) {
  Rig rig(FakePropertyServer::Behaviour::kSilent);
  FakePropertyServer& server = rig.server;
  EXPECT_THROW(rig.tessmet.get_curr_lat(), TessmetError);
  EXPECT_THROW(rig.tessmet.get_curr_lon(), TessmetError);
  EXPECT_EQ(ApplySample(rig.tessmet), std::nullopt);
  EXPECT_THAT(server.WaitForLines(3),
              ElementsAre("data", kMetarOff, "get /position/latitude-deg"));
  EXPECT_EQ(server.Connections(), 1);
}

// FlightGear restarted: the closed connection is noticed at the next read
// and a new one is opened, with weather control taken over again.
TEST(FlightGearLibraryTest, ClosedConnectionIsOpenedAgain) {
  FakePropertyServer server(FakePropertyServer::Behaviour::kCloseAfterReply);
  server.SetValue("/position/latitude-deg", "51.5");
  server.SetValue("/position/longitude-deg", "-0.25");
  FlightGearFolder folder(server.port());
  TessmetLibrary tessmet(folder.LibraryPath());
  EXPECT_EQ(tessmet.get_curr_lat(), 51.5);
  server.WaitForDisconnects(1);
  EXPECT_EQ(tessmet.get_curr_lon(), -0.25);
  EXPECT_THAT(server.WaitForLines(6),
              ElementsAre("data", kMetarOff, "get /position/latitude-deg",
                          "data", kMetarOff, "get /position/longitude-deg"));
  EXPECT_EQ(server.Connections(), 2);
}

}  // namespace
}  // namespace vantrel
