// Vantrel: the desktop program. It reads no command line; everything it
// needs lies in the program's folder.
#include <signal.h>

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <iostream>
#include <utility>

#include "core/program_folder.h"
#include "shell/auto_download.h"
#include "shell/main_window.h"

int main(int argc, char* argv[]) {
  // A file grown past the size limit (ulimit -f) is a write that fails with
  // its reason, like a full disk, rather than a death without a word.
  signal(SIGXFSZ, SIG_IGN);
  // Qt would take options from the command line; the program takes none.
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication app(qt_argc, argv);
  QApplication::setApplicationName("Vantrel");
  vantrel::Tolm::Options options;
  try {
    options.folder = vantrel::ProgramFolder();
  } catch (const std::exception& error) {
    std::cerr << "Vantrel: " << error.what() << "\n";
    QMessageBox::critical(nullptr, "Vantrel", error.what());
    return 1;
  }
  vantrel::Tolm window(std::move(options));
  vantrel::AutoDownload auto_download(window);
  if (!window.Start()) return 1;
  return QApplication::exec();
}
