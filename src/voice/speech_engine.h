// The espeak-ng synthesiser, shared by every speech character of the process.
//
// espeak-ng keeps one global state, so the process has one engine and the
// characters take turns with it: each call holds it only while it works out
// a voice or synthesises one utterance into memory (a sentence takes a few
// tens of milliseconds), never while the speech is played.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "voice/character_file.h"
#include "voice/speech_status.h"

namespace vantrel::voice {

// A voice the engine knows: the espeak-ng name to select it by and the
// settings to speak with.
struct EngineVoice {
  std::string name;
  int rate = 175;
  int pitch = 50;
  int volume = 100;
};

// Starts espeak-ng the first time it is called; fails, and tries again on the
// next call, when the engine cannot start (its data is missing, say).
SpeechStatus StartSpeechEngine();

// The engine's sample rate; 0 before it has started.
int SpeechSampleRate();

// Finds the voice for a character's settings: the first espeak-ng voice that
// lists the language (MBROLA voices, which need a program of their own, are
// passed over) and the variant, when one is named. Fails for a language or
// variant espeak-ng does not have. The engine must have started.
SpeechStatus FindVoice(const VoiceSettings& settings, EngineVoice* voice);

// Synthesises `text` (UTF-8) whole into `samples` (mono, 16-bit, at the
// engine's sample rate). Stops early, without failing, once `stop` is set.
SpeechStatus Synthesize(const EngineVoice& voice, std::string_view text,
                        const std::atomic<bool>& stop,
                        std::vector<int16_t>* samples);

}  // namespace vantrel::voice
