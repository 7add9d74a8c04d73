#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/x_client.h"
#include "shell/main_window.h"
#include "shell/scripted_dialogs.h"
#include "shell/window_layer.h"
#include "shell_x11/x_server.h"
#include "simweather/standin_folder.h"

namespace vantrel {
namespace {

using testing::ScriptedDialogs;
using testing::StandinFolder;
using testing::XServer;

using e2e::XClient;

// Whether `child` is among the children of `window`.
bool Has(const XClient& x, xcb_window_t window, xcb_window_t child) {
  const std::vector<xcb_window_t> children = x.Children(window);
  return std::find(children.begin(), children.end(), child) != children.end();
}

bool WaitFor(const std::function<bool()>& done) {
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    QTest::qWait(20);
  }
  return true;
}

class WindowLayerX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::available()) GTEST_SKIP() << "Xvfb is not installed";
  }
};

TEST_F(WindowLayerX11Test, FindsTopLevelWindowsByClassThroughFrames) {
  XClient x(XServer::display());
  const xcb_window_t plain =
      x.MakeWindow(x.root(), std::string("one\0ONE\0", 8));
  const xcb_window_t frame = x.MakeWindow(x.root(), "");
  const xcb_window_t framed =
      x.MakeWindow(frame, std::string("two\0FRAMED\0", 11));
  // A client's own inner windows are not top-level windows.
  x.MakeWindow(plain, std::string("inner\0INNER\0", 12));
  x.MakeWindow(x.root(), std::string("FS98MAIN\0other\0", 15));

  EXPECT_EQ(WindowLayer::FindTopLevelWindow("ONE"), plain);
  EXPECT_EQ(WindowLayer::FindTopLevelWindow("FRAMED"), framed);
  EXPECT_EQ(WindowLayer::FindTopLevelWindow("INNER"), 0u);
  EXPECT_EQ(WindowLayer::FindTopLevelWindow("one"), 0u);  // the instance
  EXPECT_EQ(WindowLayer::FindTopLevelWindow("FS98MAIN"), 0u);
  EXPECT_EQ(WindowLayer::FindTopLevelWindow("FRAME"), 0u);
}

// The whole road with the stand-in simulator: "Weather Window" puts the
// strip into its window, the mouse drags it there, "EXIT" takes it back.
TEST_F(WindowLayerX11Test, StripGoesIntoTheSimulatorWindowMovesAndComesBack) {
  StandinFolder folder;
  folder.InstallLibrary();
  folder.WriteFile("cv98.par", "UOM=M\r\n");
  const std::filesystem::path simulator = folder.path() / "fs98sim";
  std::filesystem::copy_file(std::filesystem::path(VANTREL_APP_DIR) / "fs98sim",
                             simulator);
  QProcess sim;
  sim.start(QString::fromStdString(simulator.string()), {});
  ASSERT_TRUE(sim.waitForStarted());
  NativeWindow sim_window = 0;
  ASSERT_TRUE(WaitFor([&] {
    sim_window = WindowLayer::FindTopLevelWindow("FS98MAIN");
    return sim_window != 0;
  }));

  Tolm::Options options;
  options.folder = folder.path();
  options.dialogs = std::make_unique<ScriptedDialogs>();
  options.end_process = [](int) {};
  Tolm window(std::move(options));
  ASSERT_TRUE(window.Start());
  StripWidget& strip = window.strip();

  window.findChild<QPushButton*>("Command5")->click();
  XClient x(XServer::display());
  const auto strip_window = static_cast<xcb_window_t>(strip.winId());
  ASSERT_TRUE(WaitFor([&] {
    return x.Parent(strip_window) == sim_window && x.Viewable(strip_window);
  }));
  EXPECT_EQ(x.Geometry(strip_window), QRect(5, 209, 236, 52));
  EXPECT_EQ(strip.SimWindow(), sim_window);
  EXPECT_TRUE(strip.StripVisible()) << "the tracking step scrolls on it";

  if (const char* shot = std::getenv("VANTREL_SCREENSHOT")) {
    window.move(780, 600);  // beside the simulator, out of the picture
    for (const char* key : {"K", "A", "T", "L"}) {
      for (int i = 0; i < kKeyCount; ++i) {
        if (strip.Key(i)->text() == key) {
          QTest::mouseClick(strip.Key(i), Qt::LeftButton);
        }
      }
    }
    QTest::qWait(300);
    QGuiApplication::primaryScreen()
        ->grabWindow(static_cast<WId>(sim_window))
        .save(QString::fromLocal8Bit(shot));
    QTest::mouseClick(strip.Key(kClearKey), Qt::LeftButton);
  }

  // A drag by the black area moves the strip inside the simulator window
  // and gives the simulator the keyboard back.
  const QPoint grip = x.OnScreen(strip_window, QPoint(100, 8));
  // The window under test lives in this process: each step of the mouse
  // waits with the events served, so that it takes them in.
  const auto step = [](const std::function<void()>& act) {
    act();
    QTest::qWait(30);
  };
  step([&] { x.MovePointer(grip); });
  step([&] { x.PressButton(); });
  for (int i = 1; i <= 4; ++i) {
    step([&] { x.MovePointer(grip + QPoint(10 * i, -8 * i)); });
  }
  step([&] { x.ReleaseButton(); });
  ASSERT_TRUE(WaitFor(
      [&] { return x.Geometry(strip_window).topLeft() == QPoint(45, 177); }));
  EXPECT_EQ(x.Parent(strip_window), sim_window);
  EXPECT_EQ(x.FocusedWindow(), sim_window);

  // E, X, I, T, Send.
  for (const char* key : {"E", "X", "I", "T", "Send"}) {
    for (int i = 0; i < kKeyCount; ++i) {
      if (strip.Key(i)->text() == key) {
        QTest::mouseClick(strip.Key(i), Qt::LeftButton);
      }
    }
  }
  ASSERT_TRUE(WaitFor([&] { return !Has(x, sim_window, strip_window); }));
  EXPECT_EQ(strip.parentWidget(), &window);
  EXPECT_FALSE(strip.isWindow());
  EXPECT_TRUE(strip.isHidden());
  EXPECT_FALSE(strip.StripVisible());
  EXPECT_EQ(strip.entry(), "EXIT");

  // "Weather Window" brings it back, with the entry as it was.
  window.findChild<QPushButton*>("Command5")->click();
  const auto again = static_cast<xcb_window_t>(strip.winId());
  ASSERT_TRUE(WaitFor(
      [&] { return x.Parent(again) == sim_window && x.Viewable(again); }));
  EXPECT_EQ(x.Geometry(again).topLeft(), QPoint(45, 177));
  EXPECT_EQ(strip.Key(kEntryKey)->text(), "EXIT");
  EXPECT_TRUE(strip.StripVisible());

  sim.kill();
  sim.waitForFinished();
}

}  // namespace
}  // namespace vantrel
