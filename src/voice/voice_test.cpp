/*
 * Runs the spoken check of the sound set-up and words its failures for a person. Run takes a new
 * control through connect, load, move, show and speak, and stops at the first step that fails. The
 * caller owns the control through the pointer it passes in: after a success it stays there, after
 * a failure the pointer is null. A failed status then goes to VoiceTestMessage, which picks its
 * advice by the kind of problem.
 */
#include "voice/voice_test.h"

#include <optional>

namespace vantrel::voice {

namespace {

constexpr char kCharacterName[] = "mike";

SpeechStatus Run(SpeechControl* control,
                 const std::filesystem::path& program_folder) {
  if (SpeechStatus connected = control->Connect(); !connected.ok()) {
    return connected;
  }
  if (SpeechStatus loaded =
          control->Load(kCharacterName, program_folder / "mike.acs");
      !loaded.ok()) {
    return loaded;
  }
  SpeechCharacter* mike = control->Character(kCharacterName);
  if (mike == nullptr) {
    return SpeechStatus::Failed("the character \"mike\" is not loaded");
  }
  // Beyond the left edge of the screen: the test is to be heard, not seen.
  if (SpeechStatus moved = mike->MoveTo(-5000, std::nullopt, 1000);
      !moved.ok()) {
    return moved;
  }
  if (SpeechStatus shown = mike->Show(1000); !shown.ok()) return shown;
  return mike->Speak(kTestSentence);
}

}  // namespace

SpeechStatus RunVoiceTest(std::unique_ptr<SpeechControl>* control,
                          const std::filesystem::path& program_folder,
                          const AudioSinkFactory& make_sink) {
  // The earlier control goes first, and its speech with it.
  EndVoiceTest(control);
  *control = std::make_unique<SpeechControl>(make_sink);
  SpeechStatus status = Run(control->get(), program_folder);
  // A control that failed would only keep the sound output open.
  if (!status.ok()) EndVoiceTest(control);
  // On success the control is still in `*control`, since Speak does not wait for the sentence to
  // be heard; the caller ends it with EndVoiceTest.
  return status;
}

// Expects a failed status: a successful one has an empty reason and would leave a gap before the
// full stop.
std::string VoiceTestMessage(const SpeechStatus& failed) {
  std::string text =
      "There was an error running this test: " + failed.reason() + ".\n\n";
  switch (failed.problem()) {
    case SpeechProblem::kSoundServer:
      return text +
             "Start the desktop's sound server (PulseAudio, or PipeWire's "
             "PulseAudio service), make sure the volume of your speakers is "
             "turned up, then try this test again.";
    case SpeechProblem::kVoice:
      return text +
             "Install espeak-ng's voices (the Debian package espeak-ng-data), "
             "or name in mike.acs a language that \"espeak-ng --voices\" "
             "lists, then try this test again.";
    // These two leave the switch for the advice on the folder and mike.acs below.
    case SpeechProblem::kCharacterFile:
    case SpeechProblem::kOther:
      break;
  }
  return text +
         "Please make sure this file is being run from the Corvane 99 folder, "
         "where mike.acs names the voice of the character.";
}

// `control` itself must not be null, but `*control` may be, so a second call does nothing.
void EndVoiceTest(std::unique_ptr<SpeechControl>* control) {
  if (*control == nullptr) return;
  (*control)->Disconnect();
  control->reset();
}

}  // namespace vantrel::voice
