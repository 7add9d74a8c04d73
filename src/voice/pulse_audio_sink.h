// The desktop's sound output: a playback stream on the PulseAudio server,
// which PipeWire desktops provide as well. Without a sound server the sink
// fails to open, and with it the voice test.
#pragma once

#include <memory>

#include "voice/audio_sink.h"

namespace vantrel::voice {

std::unique_ptr<AudioSink> MakePulseAudioSink();

}  // namespace vantrel::voice
