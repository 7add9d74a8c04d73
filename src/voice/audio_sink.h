// Where a speech character's voice is heard.
//
// The speech thread of a character hands its samples to a sink: the desktop's
// sound output in the program, a recorder in the tests. A sink is used by one
// thread at a time: opened by the thread that connects the character, then
// written, drained and flushed by its speech thread, and destroyed after that
// thread has stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "voice/speech_status.h"

namespace vantrel::voice {

class AudioSink {
 public:
  virtual ~AudioSink() = default;

  // Opens the output for mono signed 16-bit samples at `sample_rate` Hz; a
  // computer without a sound output fails here.
  virtual SpeechStatus Open(int sample_rate) = 0;

  // Queues samples for playing. May wait while the output's buffer is full,
  // but never for much more than the length of `samples`. False when the
  // output has gone away.
  virtual bool Write(std::span<const int16_t> samples) = 0;

  // Returns once everything written has been heard: the end of an utterance.
  virtual void Drain() = 0;

  // Drops whatever was written and not yet heard: an utterance cut short.
  virtual void Flush() = 0;
};

using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;

}  // namespace vantrel::voice
