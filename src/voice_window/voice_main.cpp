// voice: one button that makes the speech character "mike" say a test
// sentence, so that a person can hear whether speech works on this computer.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <filesystem>
#include <iostream>

#include "core/program_folder.h"
#include "voice/pulse_audio_sink.h"
#include "voice_window/voice_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::filesystem::path folder;
  try {
    folder = vantrel::ProgramFolder();
  } catch (const std::exception& error) {
    std::cerr << "voice: " << error.what() << "\n";
    QMessageBox::critical(nullptr, "voice", error.what());
    return 1;
  }
  vantrel::voice::VoiceWindow window(
      folder, vantrel::voice::MakePulseAudioSink,
      vantrel::voice::VoiceWindow::TellWithMessageBox);
  window.show();
  return app.exec();
}
