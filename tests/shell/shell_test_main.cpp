// The shell tests need one QApplication for the whole run; without a display
// they draw on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // A death test's child starts afresh rather than copying a process that
  // already runs the window system's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  return RUN_ALL_TESTS();
}
