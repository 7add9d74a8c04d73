// The X11 tests run on a private Xvfb, started only when tests run (not when
// CTest lists them).
#include <gtest/gtest.h>

#include "shell_x11/x_server.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new vantrel::testing::XServer);
  return RUN_ALL_TESTS();
}
