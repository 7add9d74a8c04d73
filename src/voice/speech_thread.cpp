#include "voice/speech_thread.h"

#include <algorithm>
#include <span>
#include <utility>

namespace vantrel::voice {

SpeechThread::SpeechThread(std::unique_ptr<AudioSink> sink, int sample_rate)
    : sink_(std::move(sink)),
      sample_rate_(sample_rate),
      thread_([this] { Run(); }) {}

SpeechThread::~SpeechThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SpeechThread::Say(EngineVoice voice, std::string text) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(voice), std::move(text)});
  }
  wake_.notify_all();
}

void SpeechThread::Run() {
  while (true) {
    Utterance next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    std::vector<int16_t> samples;
    // A failed synthesis has nobody to tell: the caller was told "spoken"
    // long ago. What was made before the failure is still played.
    Synthesize(next.voice, next.text, stopping_, &samples);
    Play(samples);
  }
}

void SpeechThread::Play(const std::vector<int16_t>& samples) {
  // Small pieces, so that a stop is heard within a twentieth of a second.
  const size_t piece = std::max(1, sample_rate_ / 20);
  std::span<const int16_t> rest(samples);
  while (!rest.empty()) {
    if (stopping_) {
      sink_->Flush();
      return;
    }
    const size_t count = std::min(piece, rest.size());
    if (!sink_->Write(rest.first(count))) return;
    rest = rest.subspan(count);
  }
  if (stopping_) {
    sink_->Flush();
  } else {
    sink_->Drain();
  }
}

}  // namespace vantrel::voice
