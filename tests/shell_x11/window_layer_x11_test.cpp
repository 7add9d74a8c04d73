#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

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

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The test's own connection: to look at the window tree as another program
// would, and to move the mouse through the XTEST extension.
class XLook {
 public:
  XLook() : connection_(xcb_connect(XServer::display().c_str(), nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~XLook() { xcb_disconnect(connection_); }

  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }

  xcb_window_t Parent(xcb_window_t window) const {
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(
        connection_, xcb_query_tree(connection_, window), nullptr));
    return reply ? reply->parent : XCB_NONE;
  }
  QRect Geometry(xcb_window_t window) const {
    Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(
        connection_, xcb_get_geometry(connection_, window), nullptr));
    return reply ? QRect(reply->x, reply->y, reply->width, reply->height)
                 : QRect();
  }
  bool Viewable(xcb_window_t window) const {
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window),
            nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  }
  QPoint OnScreen(xcb_window_t window, QPoint point) const {
    Reply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(
            connection_,
            xcb_translate_coordinates(connection_, window, root_,
                                      static_cast<int16_t>(point.x()),
                                      static_cast<int16_t>(point.y())),
            nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
  }
  // Whether `child` is among the children of `window`.
  bool Has(xcb_window_t window, xcb_window_t child) const {
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(
        connection_, xcb_query_tree(connection_, window), nullptr));
    if (!reply) return false;
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    const xcb_window_t* last =
        first + xcb_query_tree_children_length(reply.get());
    return std::find(first, last, child) != last;
  }
  xcb_window_t Focus() const {
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(
        connection_, xcb_get_input_focus(connection_), nullptr));
    return reply ? reply->focus : XCB_NONE;
  }

  // A plain window; with a class, as a client's; without one, as a window
  // manager's frame.
  xcb_window_t MakeWindow(xcb_window_t parent, const std::string& wm_class) {
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, parent, 0, 0,
                      50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    if (!wm_class.empty()) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                          XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                          static_cast<uint32_t>(wm_class.size()),
                          wm_class.data());
    }
    xcb_map_window(connection_, window);
    Sync();
    return window;
  }

  void Pointer(uint8_t type, QPoint at, uint8_t button = 0) {
    if (type == XCB_MOTION_NOTIFY) {
      xcb_test_fake_input(connection_, type, 0, XCB_CURRENT_TIME, root_,
                          static_cast<int16_t>(at.x()),
                          static_cast<int16_t>(at.y()), 0);
    } else {
      xcb_test_fake_input(connection_, type, button, XCB_CURRENT_TIME, XCB_NONE,
                          0, 0, 0);
    }
    Sync();
    QTest::qWait(30);
  }

 private:
  void Sync() {
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(
        connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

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
  XLook x;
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
  XLook x;
  const auto strip_window = static_cast<xcb_window_t>(strip.winId());
  ASSERT_TRUE(WaitFor([&] {
    return x.Parent(strip_window) == sim_window && x.Viewable(strip_window);
  }));
  EXPECT_EQ(x.Geometry(strip_window), QRect(5, 209, 236, 52));
  EXPECT_EQ(strip.SimWindow(), sim_window);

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
  x.Pointer(XCB_MOTION_NOTIFY, grip);
  x.Pointer(XCB_BUTTON_PRESS, grip, 1);
  for (int step = 1; step <= 4; ++step) {
    x.Pointer(XCB_MOTION_NOTIFY, grip + QPoint(10 * step, -8 * step));
  }
  x.Pointer(XCB_BUTTON_RELEASE, grip + QPoint(40, -32), 1);
  ASSERT_TRUE(WaitFor(
      [&] { return x.Geometry(strip_window).topLeft() == QPoint(45, 177); }));
  EXPECT_EQ(x.Parent(strip_window), sim_window);
  EXPECT_EQ(x.Focus(), sim_window);

  // E, X, I, T, Send.
  for (const char* key : {"E", "X", "I", "T", "Send"}) {
    for (int i = 0; i < kKeyCount; ++i) {
      if (strip.Key(i)->text() == key) {
        QTest::mouseClick(strip.Key(i), Qt::LeftButton);
      }
    }
  }
  ASSERT_TRUE(WaitFor([&] { return !x.Has(sim_window, strip_window); }));
  EXPECT_EQ(strip.parentWidget(), &window);
  EXPECT_FALSE(strip.isWindow());
  EXPECT_TRUE(strip.isHidden());
  EXPECT_EQ(strip.entry(), "EXIT");

  // "Weather Window" brings it back, with the entry as it was.
  window.findChild<QPushButton*>("Command5")->click();
  const auto again = static_cast<xcb_window_t>(strip.winId());
  ASSERT_TRUE(WaitFor(
      [&] { return x.Parent(again) == sim_window && x.Viewable(again); }));
  EXPECT_EQ(x.Geometry(again).topLeft(), QPoint(45, 177));
  EXPECT_EQ(strip.Key(kEntryKey)->text(), "EXIT");

  sim.kill();
  sim.waitForFinished();
}

}  // namespace
}  // namespace vantrel
