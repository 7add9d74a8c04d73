/*
 * Checks how key=value text becomes a window class, a port and a timeout, with a default standing
 * in for what is absent or cannot be used. Two tests parse text in memory; the other two read
 * settings through a folder, first a scratch one and then those under VANTREL_APP_DIR.
 */
#include "core/simulator_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/test_folder.h"

namespace vantrel {
namespace {

TEST(SimulatorSettingsTest, DefaultsAreTheStandInsOnThisComputer) {
  const SimulatorSettings settings = ParseSimulatorSettings("");
  EXPECT_EQ(settings.window_class, "FS98MAIN");
  EXPECT_EQ(settings.port, 5400);
  EXPECT_EQ(settings.timeout.count(), 500);
}

TEST(SimulatorSettingsTest, KeysBlanksLineEndsAndUnusableValues) {
  // The lines used end in CR LF, CR and LF in turn, so one text may mix them. Blanks around the
  // key and the value are dropped.
  const SimulatorSettings settings = ParseSimulatorSettings(
      " window_class = osgViewer \r\n"
      "host=::1\n"  // no longer read
      "port=5402\r"
      "timeout_ms=250\n"
      "no equals sign\n"
      "Port=1\n"         // keys compare exactly
      "colour=blue\n");  // unknown keys are ignored
  EXPECT_EQ(settings.window_class, "osgViewer");
  EXPECT_EQ(settings.port, 5402);
  EXPECT_EQ(settings.timeout.count(), 250);

  // 0 and 65536 lie just outside the 16-bit port range; the others are not whole decimal numbers.
  // Nothing is clamped or read in part: "54o1" gives 5400, not 54.
  for (const char* bad : {"port=0", "port=65536", "port=54o1",
                          "port=", "port=-5", "port=5401.5"}) {
    EXPECT_EQ(ParseSimulatorSettings(bad).port, 5400) << bad;
  }
  for (const char* bad : {"timeout_ms=0", "timeout_ms=60001", "timeout_ms=x"}) {
    EXPECT_EQ(ParseSimulatorSettings(bad).timeout.count(), 500) << bad;
  }
  EXPECT_EQ(ParseSimulatorSettings("window_class=").window_class, "FS98MAIN");
  // A later line wins; the value may itself hold "=".
  EXPECT_EQ(
      ParseSimulatorSettings("window_class=a\nwindow_class=b=c\n").window_class,
      "b=c");
}

TEST(SimulatorSettingsTest, WindowClassOfTheProgramFolder) {
  testing::TestFolder folder;
  EXPECT_EQ(SimulatorWindowClass(folder.path()), "FS98MAIN");  // no file
  std::ofstream(folder / kSimulatorSettingsFileName)
      << "window_class=osgViewer\n";
  EXPECT_EQ(SimulatorWindowClass(folder.path()), "osgViewer");
}

TEST(SimulatorSettingsTest, ShippedSettingsFiles) {
  const std::filesystem::path simulators =
      std::filesystem::path(VANTREL_APP_DIR) / "simulators";
  EXPECT_EQ(SimulatorWindowClass(simulators / "flightgear"), "osgViewer");
  EXPECT_EQ(ReadSimulatorSettings(simulators / "flightgear").port, 5400);
  EXPECT_EQ(SimulatorWindowClass(simulators / "standin"), "FS98MAIN");
}

}  // namespace
}  // namespace vantrel
