#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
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

bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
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
  EXPECT_EQ(strip.entry(), "");

  // "Weather Window" brings it back with an empty entry, where a Send briefs
  // rather than takes it out again.
  window.findChild<QPushButton*>("Command5")->click();
  const auto again = static_cast<xcb_window_t>(strip.winId());
  ASSERT_TRUE(WaitFor(
      [&] { return x.Parent(again) == sim_window && x.Viewable(again); }));
  EXPECT_EQ(x.Geometry(again).topLeft(), QPoint(45, 177));
  EXPECT_EQ(strip.Key(kEntryKey)->text(), "");
  EXPECT_TRUE(strip.StripVisible());

  sim.kill();
  sim.waitForFinished();
}

// Qt's messages while a test runs, with the X errors it was sent among
// them ("XCB error"): a request about a window that died shows up here.
class QtWarnings {
 public:
  QtWarnings() {
    // The answers to an earlier test's last requests are taken in first.
    QTest::qWait(100);
    QLoggingCategory::setFilterRules("qt.qpa.xcb.debug=true");
    seen_ = &messages_;
    previous_ = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) {
          const std::lock_guard<std::mutex> lock(mutex_);
          if (seen_ != nullptr) seen_->push_back(message.toStdString());
        });
  }
  ~QtWarnings() {
    QLoggingCategory::setFilterRules("qt.qpa.xcb.debug=false");
    qInstallMessageHandler(previous_);
    const std::lock_guard<std::mutex> lock(mutex_);
    seen_ = nullptr;
  }
  std::string Joined() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string joined;
    for (const std::string& message : messages_) joined += message + "\n";
    return joined;
  }

 private:
  static inline std::mutex mutex_;
  static inline std::vector<std::string>* seen_ = nullptr;
  std::vector<std::string> messages_;
  QtMessageHandler previous_ = nullptr;
};

// The stand-in simulator and Vantrel on one program folder, for the tests
// that close and start the simulator while the strip is in its window.
class StripInSimulatorTest : public WindowLayerX11Test {
 protected:
  void SetUp() override {
    WindowLayerX11Test::SetUp();
    if (IsSkipped()) return;
    folder_.InstallLibrary();
    folder_.WriteFile("cv98.par", "UOM=M\r\n");
    std::filesystem::copy_file(
        std::filesystem::path(VANTREL_APP_DIR) / "fs98sim",
        folder_.path() / "fs98sim");
    x_ = std::make_unique<XClient>(XServer::display());
    Tolm::Options options;
    options.folder = folder_.path();
    options.dialogs = std::make_unique<ScriptedDialogs>();
    options.end_process = [](int) {};
    window_ = std::make_unique<Tolm>(std::move(options));
    ASSERT_TRUE(window_->Start());
  }

  void TearDown() override {
    window_.reset();
    if (sim_) {
      sim_->kill();
      sim_->waitForFinished();
    }
  }

  // Starts the simulator and waits for its window.
  xcb_window_t StartSimulator() {
    sim_ = std::make_unique<QProcess>();
    sim_->start(QString::fromStdString((folder_.path() / "fs98sim").string()),
                {});
    EXPECT_TRUE(sim_->waitForStarted());
    NativeWindow found = 0;
    EXPECT_TRUE(WaitFor([&] {
      found = WindowLayer::FindTopLevelWindow("FS98MAIN");
      return found != 0;
    }));
    return static_cast<xcb_window_t>(found);
  }

  // The close box of the simulator's window, and the simulator's end.
  void CloseSimulator(xcb_window_t sim_window) {
    x_->AskToClose(sim_window);
    EXPECT_TRUE(WaitFor([&] { return sim_->state() == QProcess::NotRunning; }));
  }

  // "Weather Window", and the strip shown inside `sim_window`.
  xcb_window_t PressWeatherWindow(xcb_window_t sim_window) {
    window_->findChild<QPushButton*>("Command5")->click();
    const auto strip_window =
        static_cast<xcb_window_t>(window_->strip().winId());
    EXPECT_TRUE(WaitFor([&] {
      return x_->Parent(strip_window) == sim_window &&
             x_->Viewable(strip_window);
    }));
    return strip_window;
  }

  QString StatusText() const {
    return window_->findChild<QLabel*>("Status")->text();
  }

  // The latitude the simulator last published.
  std::optional<double> PublishedLatitude() const {
    std::ifstream file(folder_.path() / "fs98sim.pos");
    double latitude = 0;
    if (!(file >> latitude)) return std::nullopt;
    return latitude;
  }

  StandinFolder folder_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<Tolm> window_;
  std::unique_ptr<QProcess> sim_;
};

// The pilot closes the simulator and starts it again: the strip comes back
// with one press of "Weather Window", in a window of its own made anew.
TEST_F(StripInSimulatorTest, ComesBackAfterTheSimulatorIsRestarted) {
  QtWarnings warnings;
  StripWidget& strip = window_->strip();
  const xcb_window_t first_sim = StartSimulator();
  const xcb_window_t first_strip = PressWeatherWindow(first_sim);

  CloseSimulator(first_sim);
  ASSERT_TRUE(WaitFor([&] { return !strip.StripVisible(); }));
  EXPECT_TRUE(strip.isHidden());
  EXPECT_EQ(strip.SimWindow(), 0u) << "the dead window is forgotten";
  EXPECT_EQ(StatusText(),
            "The simulator window closed; press Weather Window when it is "
            "back");

  const xcb_window_t second_sim = StartSimulator();
  const xcb_window_t second_strip = PressWeatherWindow(second_sim);
  EXPECT_NE(second_strip, first_strip);
  EXPECT_EQ(strip.SimWindow(), second_sim);
  EXPECT_TRUE(strip.StripVisible());
  EXPECT_EQ(x_->Geometry(second_strip), QRect(5, 209, 236, 52));
  // The keypad works in the new window.
  QTest::mouseClick(strip.Key(0), Qt::LeftButton);
  EXPECT_EQ(strip.entry(), "A");
  QTest::qWait(100);  // errors about the old window would have come by now
  EXPECT_EQ(warnings.Joined().find("XCB error"), std::string::npos)
      << warnings.Joined();
}

// Closing the simulator while a briefing scrolls ends the scroll: the
// tracking ticks are not held back by a scroll nobody can see.
TEST_F(StripInSimulatorTest, ClosingTheSimulatorDuringAScrollEndsIt) {
  QtWarnings warnings;
  StripWidget& strip = window_->strip();
  const xcb_window_t sim_window = StartSimulator();
  PressWeatherWindow(sim_window);
  window_->findChild<QLineEdit*>("Text1")->setText("20");  // a slow scroll
  QSignalSpy ended(&strip, &StripWidget::ScrollEnded);
  strip.ScrollTicker("A briefing that takes many seconds to pass by");
  QTest::qWait(300);
  ASSERT_TRUE(strip.TickerBusy());

  CloseSimulator(sim_window);
  // Well before the scroll's own end, some ten seconds away.
  ASSERT_TRUE(
      WaitFor([&] { return !strip.TickerBusy(); }, std::chrono::seconds(3)));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(strip.StripVisible());
  EXPECT_EQ(strip.Key(kEntryKey)->text(), "") << "the strip is idle";
  EXPECT_EQ(strip.ScrollBox()->x(), 0);
  EXPECT_EQ(StatusText(),
            "The simulator window closed; press Weather Window when it is "
            "back");
  QTest::qWait(100);
  EXPECT_EQ(warnings.Joined().find("XCB error"), std::string::npos)
      << warnings.Joined();
}

// A key pressed while the pointer rests on the strip reaches the simulator,
// which flies the aircraft with it.
TEST_F(StripInSimulatorTest, AnArrowKeyOverTheStripReachesTheSimulator) {
  StripWidget& strip = window_->strip();
  const xcb_window_t sim_window = StartSimulator();
  const xcb_window_t strip_window = PressWeatherWindow(sim_window);
  ASSERT_TRUE(WaitFor([&] { return PublishedLatitude().has_value(); }));
  const double before = *PublishedLatitude();

  // The keypad pressed with the mouse, which gives the simulator the
  // keyboard back; the pointer stays on the strip.
  const QPoint on_strip = x_->OnScreen(strip_window, QPoint(100, 40));
  x_->MovePointer(on_strip);
  QTest::qWait(30);
  x_->Focus(sim_window);
  QTest::qWait(100);
  x_->Key(e2e::kUp);
  EXPECT_TRUE(WaitFor([&] {
    const std::optional<double> now = PublishedLatitude();
    return now && *now > before + 0.005;
  })) << "the aircraft did not move";
  EXPECT_TRUE(strip.entry().empty()) << "the strip took no key";
}

}  // namespace
}  // namespace vantrel
