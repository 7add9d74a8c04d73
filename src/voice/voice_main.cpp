// voice: one button that makes the speech character "mike" say a test
// sentence, so that a person can hear whether speech works on this computer.
#include <QApplication>

#include "core/program_folder.h"
#include "voice/pulse_audio_sink.h"
#include "voice/voice_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vantrel::voice::VoiceWindow window(
      vantrel::ProgramFolder(), vantrel::voice::MakePulseAudioSink,
      vantrel::voice::VoiceWindow::TellWithMessageBox);
  window.show();
  return app.exec();
}
