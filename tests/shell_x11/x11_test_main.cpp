// The X11 tests run on a private Xvfb, started only when tests run (not when
// CTest lists them).
#include <gtest/gtest.h>

#include "shell_x11/x_server.h"

// On a real X server Qt's platform plugin opens a D-Bus connection (for
// accessibility) and fontconfig a cache; neither library frees them at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new vantrel::testing::XServer);
  return RUN_ALL_TESTS();
}
