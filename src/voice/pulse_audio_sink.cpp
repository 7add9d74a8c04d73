/*
 * Plays mono 16-bit samples through a blocking stream of PulseAudio's simple API. Open makes the
 * stream, Write, Drain and Flush work on it, and the destructor frees it. While there is no
 * stream, Write returns false and Drain and Flush do nothing.
 */
#include "voice/pulse_audio_sink.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <string>

namespace vantrel::voice {
namespace {

class PulseAudioSink : public AudioSink {
 public:
  ~PulseAudioSink() override {
    if (stream_ != nullptr) pa_simple_free(stream_);
  }

  SpeechStatus Open(int sample_rate) override {
    if (sample_rate <= 0) return SpeechStatus::Failed("no sample rate");
    pa_sample_spec spec{};
    // Native byte order matches int16_t in memory, so Write can pass the samples on unconverted.
    spec.format = PA_SAMPLE_S16NE;
    spec.rate = static_cast<uint32_t>(sample_rate);
    spec.channels = 1;
    // A short buffer: a write waits at most this long, so a stop is heard
    // quickly and drains are short.
    pa_buffer_attr buffer{};
    // The value -1 leaves a limit to the server; tlength is the one set here.
    buffer.maxlength = static_cast<uint32_t>(-1);
    // 100000 microseconds are 100 ms: at 22050 Hz, 2205 samples or 4410 bytes. The conversion
    // reads spec, which must be filled in first.
    buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(100000, &spec));
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    stream_ = pa_simple_new(nullptr, "Voice Test", PA_STREAM_PLAYBACK, nullptr,
                            "speech", &spec, nullptr, &buffer, &error);
    if (stream_ == nullptr) {
      return SpeechStatus::Failed(
          std::string("no sound output: the sound server (PulseAudio, or "
                      "PipeWire's PulseAudio service) cannot be reached: ") +
              pa_strerror(error),
          SpeechProblem::kSoundServer);
    }
    return SpeechStatus::Done();
  }

  bool Write(std::span<const int16_t> samples) override {
    int error = 0;
    // PulseAudio counts bytes, not samples: 100 samples are passed as 200 bytes.
    return stream_ != nullptr &&
           pa_simple_write(stream_, samples.data(), samples.size_bytes(),
                           &error) == 0;
  }

  void Drain() override {
    int error = 0;
    if (stream_ != nullptr) pa_simple_drain(stream_, &error);
  }

  void Flush() override {
    int error = 0;
    if (stream_ != nullptr) pa_simple_flush(stream_, &error);
  }

 private:
  pa_simple* stream_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioSink> MakePulseAudioSink() {
  return std::make_unique<PulseAudioSink>();
}

}  // namespace vantrel::voice
