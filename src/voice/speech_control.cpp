/*
 * Ties speech characters to one speech thread per connection. Connect starts the engine, opens a
 * sink and hands it to a new SpeechThread, whose presence in speaker_ marks the control as
 * connected. Load then reads a character file, looks up its voice and stores a character that
 * borrows the thread, to which Speak passes its text.
 */
#include "voice/speech_control.h"

#include <utility>

#include "voice/character_file.h"
#include "voice/speech_thread.h"

namespace vantrel::voice {

SpeechCharacter::SpeechCharacter(EngineVoice voice, SpeechThread* speaker)
    : voice_(std::move(voice)), speaker_(speaker) {}

SpeechStatus SpeechCharacter::MoveTo(std::optional<int> x, std::optional<int> y,
                                     int /*speed*/) {
  // The character has no picture here, so there is nothing to animate: the
  // position is only remembered.
  if (x) x_ = *x;
  // Tests whether a value is present, not whether it is zero: a y of 0 is stored, an unset y
  // changes nothing.
  if (y) y_ = *y;
  return SpeechStatus::Done();
}

SpeechStatus SpeechCharacter::Show(int /*how*/) {
  visible_ = true;
  return SpeechStatus::Done();
}

SpeechStatus SpeechCharacter::Speak(std::string_view text) {
  speaker_->Say(voice_, std::string(text));
  return SpeechStatus::Done();
}

SpeechControl::SpeechControl(AudioSinkFactory make_sink)
    : make_sink_(std::move(make_sink)) {}

SpeechControl::~SpeechControl() { Disconnect(); }

SpeechStatus SpeechControl::Connect() {
  if (connected()) return SpeechStatus::Done();
  if (SpeechStatus started = StartSpeechEngine(); !started.ok()) {
    return started;
  }
  // An empty factory and one that returns null both end in the failure below.
  std::unique_ptr<AudioSink> sink = make_sink_ ? make_sink_() : nullptr;
  if (sink == nullptr) return SpeechStatus::Failed("there is no sound output");
  // Read after the engine has started, since it is 0 before; the sink and the thread must work at
  // the same rate.
  const int sample_rate = SpeechSampleRate();
  if (SpeechStatus opened = sink->Open(sample_rate); !opened.ok()) {
    return opened;
  }
  // Set last, so a failure above leaves the control unconnected and Connect can be called again.
  speaker_ = std::make_unique<SpeechThread>(std::move(sink), sample_rate);
  return SpeechStatus::Done();
}

void SpeechControl::Disconnect() {
  // The characters point at the speaker: they go first.
  characters_.clear();
  speaker_.reset();
}

SpeechStatus SpeechControl::Load(const std::string& id,
                                 const std::filesystem::path& file) {
  if (!connected()) {
    return SpeechStatus::Failed("the speech control is not connected");
  }
  if (id.empty()) return SpeechStatus::Failed("a character needs a name");
  if (characters_.contains(id)) {
    return SpeechStatus::Failed("a character \"" + id + "\" is already loaded");
  }
  const Result<VoiceSettings> settings = ReadCharacterFile(file);
  if (!settings.ok()) {
    return SpeechStatus::Failed(settings.error(),
                                SpeechProblem::kCharacterFile);
  }
  EngineVoice voice;
  if (SpeechStatus found = FindVoice(settings.value(), &voice); !found.ok()) {
    return SpeechStatus::Failed(file.string() + ": " + found.reason(),
                                found.problem());
  }
  // Stored once the file and the voice have both proved good, so a failed Load leaves the
  // identifier free.
  characters_.emplace(
      id, std::make_unique<SpeechCharacter>(std::move(voice), speaker_.get()));
  return SpeechStatus::Done();
}

SpeechCharacter* SpeechControl::Character(std::string_view id) {
  const auto found = characters_.find(id);
  return found == characters_.end() ? nullptr : found->second.get();
}

}  // namespace vantrel::voice
