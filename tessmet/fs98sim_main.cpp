// The stand-in simulator: a window that stands where Flight Simulator 98
// would, so that Vantrel can be run and watched on a machine without it.
#include <QApplication>

#include "core/program_folder.h"
#include "sim_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The X11 window class is the application name; Vantrel finds the
  // simulator's main window by this class.
  QApplication::setApplicationName(QStringLiteral("FS98MAIN"));
  vantrel::standin::SimWindow window(vantrel::ProgramFolder());
  // Room for the words and the side view beside them, and still whole on a
  // 1024x768 screen with the window's frame.
  window.resize(980, 680);
  window.show();
  return app.exec();
}
