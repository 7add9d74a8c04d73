// The thread a speech control speaks on, so that the caller never waits for
// an utterance: it synthesises each queued utterance and plays it into the
// control's sound output, one after the other. Destroying it cuts the
// utterance being heard short and drops the ones still queued.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "voice/audio_sink.h"
#include "voice/speech_engine.h"

namespace vantrel::voice {

class SpeechThread {
 public:
  // `sink` is open at `sample_rate`.
  SpeechThread(std::unique_ptr<AudioSink> sink, int sample_rate);
  ~SpeechThread();
  SpeechThread(const SpeechThread&) = delete;
  SpeechThread& operator=(const SpeechThread&) = delete;

  void Say(EngineVoice voice, std::string text);

 private:
  struct Utterance {
    EngineVoice voice;
    std::string text;
  };

  void Run();
  void Play(const std::vector<int16_t>& samples);

  std::unique_ptr<AudioSink> sink_;
  const int sample_rate_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Utterance> queue_;  // guarded by mutex_
  std::thread thread_;           // last: starts once the rest is ready
};

}  // namespace vantrel::voice
