// The stand-in simulator: a window that stands where Flight Simulator 98
// would, so that Vantrel can be run and watched on a machine without it.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <filesystem>
#include <iostream>

#include "core/program_folder.h"
#include "sim_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The X11 window class is the application name; Vantrel finds the
  // simulator's main window by this class.
  QApplication::setApplicationName(QStringLiteral("FS98MAIN"));
  std::filesystem::path folder;
  try {
    folder = vantrel::ProgramFolder();
  } catch (const std::exception& error) {
    std::cerr << "fs98sim: " << error.what() << "\n";
    QMessageBox::critical(nullptr, "fs98sim", error.what());
    return 1;
  }
  vantrel::standin::SimWindow window(folder);
  // Room for the words and the side view beside them, and still whole on a
  // 1024x768 screen with the window's frame.
  window.resize(980, 680);
  window.show();
  return app.exec();
}
