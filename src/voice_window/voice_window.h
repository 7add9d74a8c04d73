// The window of the voice test program: a notice and one button that runs the
// voice test. Any failure of the test is told in a message box, whose details
// say what went wrong (no sound server, no voice for the language, the bad
// line of mike.acs), and the window stays open for another try; closing the
// window silences the character.
#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "voice/audio_sink.h"
#include "voice/speech_control.h"

class QCloseEvent;

namespace vantrel::voice {

class VoiceWindow : public QWidget {
 public:
  // Shows a message box with a single OK button; `details` is the reason
  // behind `text`, shown on request.
  using Tell = std::function<void(QWidget* parent, const QString& title,
                                  const QString& text, const QString& details)>;

  VoiceWindow(std::filesystem::path program_folder, AudioSinkFactory make_sink,
              Tell tell);
  ~VoiceWindow() override;

  // What a click of the button does.
  void RunTest();

  // A modal message box with an OK button and the details under its
  // "Show Details..." button.
  static void TellWithMessageBox(QWidget* parent, const QString& title,
                                 const QString& text, const QString& details);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::filesystem::path program_folder_;
  AudioSinkFactory make_sink_;
  Tell tell_;
  std::unique_ptr<SpeechControl> agent_;
};

}  // namespace vantrel::voice
