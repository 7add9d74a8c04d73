// The voice test: a fresh speech control makes the character "mike" of the
// program folder's mike.acs speak the test sentence, so that a person can
// hear whether speech works on this computer.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "voice/audio_sink.h"
#include "voice/speech_control.h"
#include "voice/speech_status.h"

namespace vantrel::voice {

inline constexpr std::string_view kTestSentence =
    "This is a Corvane Voice Test. If you can hear this, then Voice ATC should "
    "work in Corvane 99. However, some sound cards may not be able to play "
    "synthesized text in Flight Simulator.";

// Releases the control in `*control`, if any, and puts a fresh one there,
// connected to a sound output made by `make_sink`; loads "mike" from
// `program_folder`'s mike.acs, moves it off the screen, shows it and has it
// speak the test sentence without waiting for it to be heard. The first
// failing step ends the test with its reason, and releases the control.
SpeechStatus RunVoiceTest(std::unique_ptr<SpeechControl>* control,
                          const std::filesystem::path& program_folder,
                          const AudioSinkFactory& make_sink);

// Disconnects and releases the control in `*control`, if any.
void EndVoiceTest(std::unique_ptr<SpeechControl>* control);

// The message a failed test shows: the host product's first sentence with the
// reason, then what to do about it on this computer (start the sound server,
// install the language's voice), and the host product's advice on the folder
// where it still applies (the character file is looked for there). Its
// advice to run Talkset.exe has no counterpart here and is left out.
std::string VoiceTestMessage(const SpeechStatus& failed);

}  // namespace vantrel::voice
