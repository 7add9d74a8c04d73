// A speech control and its characters: the speech service the voice test
// drives, over espeak-ng.
//
// A control is connected to the speech engine and a sound output, loads
// characters from character files under an identifier of the caller's
// choosing, and lets a character be moved, shown and made to speak. Every
// member either succeeds or fails with a reason; none waits for speech to be
// heard. Characters speak on the control's own thread, one utterance after
// another; disconnecting (or destroying the control) silences them at once
// and unloads them.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "voice/audio_sink.h"
#include "voice/speech_engine.h"
#include "voice/speech_status.h"

namespace vantrel::voice {

class SpeechThread;

class SpeechCharacter {
 public:
  SpeechCharacter(EngineVoice voice, SpeechThread* speaker);

  // Moves the character to a screen position over `speed` milliseconds; an
  // unset coordinate stays as it is.
  SpeechStatus MoveTo(std::optional<int> x, std::optional<int> y, int speed);
  // Makes the character visible; `how` is accepted for any value.
  SpeechStatus Show(int how);
  // Queues `text` (UTF-8) to be spoken and returns without waiting for it.
  SpeechStatus Speak(std::string_view text);

  int x() const { return x_; }
  int y() const { return y_; }
  bool visible() const { return visible_; }

 private:
  EngineVoice voice_;
  SpeechThread* speaker_;
  int x_ = 0;
  int y_ = 0;
  bool visible_ = false;
};

class SpeechControl {
 public:
  // Each connection opens a sound output made by `make_sink`.
  explicit SpeechControl(AudioSinkFactory make_sink);
  ~SpeechControl();
  SpeechControl(const SpeechControl&) = delete;
  SpeechControl& operator=(const SpeechControl&) = delete;

  // Starts the speech engine and opens the sound output. Connecting a
  // connected control does nothing.
  SpeechStatus Connect();
  // Silences and unloads every character and closes the sound output.
  void Disconnect();
  bool connected() const { return speaker_ != nullptr; }

  // Loads the character file `file` as the character `id`. Fails when the
  // control is not connected, the identifier is empty or taken, the file is
  // missing, unreadable or malformed, or espeak-ng lacks its voice.
  SpeechStatus Load(const std::string& id, const std::filesystem::path& file);

  // The loaded character `id`, or null; valid until the control disconnects.
  SpeechCharacter* Character(std::string_view id);

 private:
  AudioSinkFactory make_sink_;
  std::unique_ptr<SpeechThread> speaker_;
  std::map<std::string, std::unique_ptr<SpeechCharacter>, std::less<>>
      characters_;
};

}  // namespace vantrel::voice
