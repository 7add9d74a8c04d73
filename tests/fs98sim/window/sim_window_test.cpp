#include "sim_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "call_log.h"
#include "side_view.h"
#include "testing/test_folder.h"
#include "weather_picture.h"

// Fontconfig, under Qt's font database, keeps a cache it never frees.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace vantrel::standin {
namespace {

const std::vector<std::string> kApplication = {
    "upd_temps 1026 59 20000 23 30000 5 40000 -6 1013.25",
    "upd_visib 10",
    "upd_cloud2 9026 12026 8 300 8 0 12.5",
    "upd_cloud1 3026 6999 5 100 8 1 40",
    "upd_wind0 5526 12 270 1.2 0",
    "upd_wind1 5526 14526 20 250 3.3 1",
    "upd_wind2 14526 33526 40 230 10 0",
    "upd_wind3 33526 81026 60 210 20 0",
    "upd_RainSnow 0 1",
};

void Append(const std::filesystem::path& folder,
            const std::vector<std::string>& lines) {
  std::ofstream log(folder / kCallLogFileName,
                    std::ios::binary | std::ios::app);
  for (const std::string& line : lines) log << line << '\n';
}

// How blue a colour is against its red: the clear sky is far bluer than a
// cloud, and a thicker cloud is greyer.
int Blueness(QRgb colour) { return qBlue(colour) - qRed(colour); }

class SimWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "fs98sim_window_test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
  }
};

// The cover of a layer between 2,000 and 6,000 ft, drawn alone, seen near its
// base, below the layer's label: the more oktas, the greyer.
TEST_F(SimWindowTest, CloudsAreShadedByTheirCover) {
  std::vector<int> blueness;
  QRgb overcast = 0;
  for (const char* oktas : {"0", "2", "5", "8"}) {
    SideView view;
    view.resize(440, 540);
    view.SetPicture(
        DrawLog({std::string("upd_cloud1 2000 6000 ") + oktas + " 0 8 0 0"}));
    const QImage image = view.grab().toImage();
    const QPoint inside = view.PointAt(0.5, 2600);
    ASSERT_TRUE(image.rect().contains(inside));
    blueness.push_back(Blueness(image.pixel(inside)));
    overcast = image.pixel(inside);
    // Above the layer the sky is clear.
    EXPECT_GT(Blueness(image.pixel(view.PointAt(0.1, 11000))), 60) << oktas;
  }
  EXPECT_GT(blueness[0], 60);  // no cloud: the sky
  EXPECT_GT(blueness[0], blueness[1]);
  EXPECT_GT(blueness[1], blueness[2]);
  EXPECT_GT(blueness[2], blueness[3]);
  EXPECT_LT(std::abs(blueness[3]), 25);  // overcast: grey
  EXPECT_LT(qGray(overcast), 170);
}

TEST_F(SimWindowTest, TheGroundIsDrawnAtTheStationsElevation) {
  SideView view;
  view.resize(440, 540);
  view.SetPicture(
      DrawLog({"upd_temps 4000 40 20000 4 30000 -14 40000 -20 990"}));
  const QImage image = view.grab().toImage();
  const QRgb ground = image.pixel(view.PointAt(0.5, 2000));
  EXPECT_GT(qRed(ground), qBlue(ground));
  EXPECT_GT(Blueness(image.pixel(view.PointAt(0.5, 8000))), 60);
}

// The window follows tessmet.log: what is there when it opens, each call
// appended later, and a new log in place of the old one.
TEST_F(SimWindowTest, TheSideViewFollowsTheCallLog) {
  const vantrel::testing::TestFolder scratch;
  Append(scratch.path(), kApplication);
  SimWindow window(scratch.path());
  const SideView* view = window.findChild<SideView*>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->picture().clouds.size(), 2u);
  EXPECT_EQ(view->picture().clouds[0].oktas, 5);
  EXPECT_EQ(view->picture().winds.size(), 4u);
  EXPECT_EQ(view->picture().ground_feet, 1026);

  Append(scratch.path(), {"upd_cloud1 3026 4000 2 0 8 0 0"});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return !view->picture().clouds.empty() &&
               view->picture().clouds[0].oktas == 2;
      },
      10000));
  // The words beside it still tell the same call.
  bool told = false;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    told = told || label->text().startsWith("3026 to 4000 ft, 2/8");
  }
  EXPECT_TRUE(told);

  std::filesystem::remove(scratch / kCallLogFileName);
  Append(scratch.path(), {"upd_visib 3"});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return view->picture().clouds.empty() &&
               view->picture().visibility_miles == 3;
      },
      10000));
  EXPECT_TRUE(view->picture().winds.empty());
}

// The window with the side view fits a 1024x768 screen, frame included, and
// its usual size leaves the view room for its labels.
TEST_F(SimWindowTest, FitsASmallScreen) {
  const vantrel::testing::TestFolder scratch;
  Append(scratch.path(), kApplication);
  SimWindow window(scratch.path());
  EXPECT_LE(window.minimumSizeHint().width(), 1000);
  EXPECT_LE(window.minimumSizeHint().height(), 700);
  window.resize(980, 680);
  window.show();
  QApplication::processEvents();
  const SideView* view = window.findChild<SideView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_GE(view->width(), view->minimumSizeHint().width());
  EXPECT_GE(view->height(), view->minimumSizeHint().height());

  // The overcast of layer 2 shows in a grab of the whole window.
  const QImage image = window.grab().toImage();
  const QPoint overcast = view->mapTo(&window, view->PointAt(0.5, 9300));
  EXPECT_LT(std::abs(Blueness(image.pixel(overcast))), 25);
  EXPECT_LT(qGray(image.pixel(overcast)), 170);  // grey, not a white label
}

// Vantrel's strip, at its design position and size in the client area,
// covers nothing of the window but the room kept for it, whose hint fits
// under it.
TEST_F(SimWindowTest, TheStripCoversNothingToRead) {
  const vantrel::testing::TestFolder scratch;
  Append(scratch.path(), kApplication);
  SimWindow window(scratch.path());
  for (const QSize size : {QSize(980, 680), window.minimumSizeHint()}) {
    window.resize(size);
    window.show();
    QApplication::processEvents();
    const auto* room = window.findChild<QLabel*>(QStringLiteral("StripRoom"));
    ASSERT_NE(room, nullptr);
    const QPoint room_at = room->mapTo(&window, QPoint(0, 0));
    EXPECT_EQ(room_at.y(), kStripArea.top());
    EXPECT_EQ(room->height(), kStripArea.height());
    EXPECT_LE(room_at.x() + room->indent() +
                  room->fontMetrics().horizontalAdvance(room->text()),
              kStripArea.right());
    int checked = 0;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
      if (child == room || !child->isVisible()) continue;
      const QRect area(child->mapTo(&window, QPoint(0, 0)), child->size());
      EXPECT_FALSE(area.intersects(kStripArea))
          << child->metaObject()->className() << " "
          << child->objectName().toStdString() << " at " << area.x() << ","
          << area.y() << " " << area.width() << "x" << area.height();
      // Nothing is squeezed to make room.
      if (qobject_cast<const QGroupBox*>(child) != nullptr) {
        EXPECT_GE(child->height(), child->minimumSizeHint().height());
      }
      ++checked;
    }
    EXPECT_GT(checked, 20);
  }
}

}  // namespace
}  // namespace vantrel::standin
