// Sound outputs for the speech tests: they record every sample instead of
// playing it, can take their time like a real device, and can hold the
// speech thread until the test lets it go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "voice/audio_sink.h"

namespace vantrel::voice::testing {

struct Utterance {
  std::vector<int16_t> samples;
  bool ended = false;  // drained: heard to its end
  bool cut = false;    // flushed: stopped before its end
};

// What every sink made by one factory heard, shared with the test.
class Recording {
 public:
  int sinks_opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  int sample_rate() {
    std::lock_guard lock(mutex_);
    return sample_rate_;
  }
  std::vector<Utterance> utterances() {
    std::lock_guard lock(mutex_);
    return utterances_;
  }
  size_t samples_heard() {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const Utterance& utterance : utterances_) {
      count += utterance.samples.size();
    }
    return count;
  }
  // Waits until `count` utterances have been heard to their end or cut.
  bool WaitForUtterances(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      size_t finished = 0;
      for (const Utterance& utterance : utterances_) {
        if (utterance.ended || utterance.cut) ++finished;
      }
      return finished >= count;
    });
  }
  // Waits until some samples have been written.
  bool WaitForSound() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      return !utterances_.empty() && !utterances_.back().samples.empty();
    });
  }

  // While the gate is closed, a write waits for it to open.
  void CloseGate() {
    std::lock_guard lock(mutex_);
    gate_open_ = false;
  }
  void OpenGate() {
    {
      std::lock_guard lock(mutex_);
      gate_open_ = true;
    }
    changed_.notify_all();
  }

 private:
  friend class RecordingSink;

  std::mutex mutex_;
  std::condition_variable changed_;
  int opened_ = 0;
  int sample_rate_ = 0;
  bool gate_open_ = true;
  std::vector<Utterance> utterances_;
};

class RecordingSink : public AudioSink {
 public:
  RecordingSink(std::shared_ptr<Recording> recording,
                std::chrono::microseconds pace)
      : recording_(std::move(recording)), pace_(pace) {}

  SpeechStatus Open(int sample_rate) override {
    std::lock_guard lock(recording_->mutex_);
    ++recording_->opened_;
    recording_->sample_rate_ = sample_rate;
    return SpeechStatus::Done();
  }
  bool Write(std::span<const int16_t> samples) override {
    if (pace_.count() > 0) std::this_thread::sleep_for(pace_);
    {
      std::unique_lock lock(recording_->mutex_);
      recording_->changed_.wait(lock, [&] { return recording_->gate_open_; });
      if (current_ < 0) {
        current_ = static_cast<int>(recording_->utterances_.size());
        recording_->utterances_.emplace_back();
      }
      std::vector<int16_t>& heard = recording_->utterances_[current_].samples;
      heard.insert(heard.end(), samples.begin(), samples.end());
    }
    recording_->changed_.notify_all();
    return true;
  }
  void Drain() override { End(&Utterance::ended); }
  void Flush() override { End(&Utterance::cut); }

 private:
  void End(bool Utterance::*how) {
    {
      std::lock_guard lock(recording_->mutex_);
      if (current_ < 0) return;
      recording_->utterances_[current_].*how = true;
      current_ = -1;
    }
    recording_->changed_.notify_all();
  }

  std::shared_ptr<Recording> recording_;
  std::chrono::microseconds pace_;
  int current_ = -1;  // the utterance being written, in recording_
};

// Sinks that record into `recording`, each write taking `pace` as a device's
// would.
inline AudioSinkFactory RecordingSinks(
    std::shared_ptr<Recording> recording,
    std::chrono::microseconds pace = std::chrono::microseconds(0)) {
  return [recording, pace]() -> std::unique_ptr<AudioSink> {
    return std::make_unique<RecordingSink>(recording, pace);
  };
}

// A sound output that cannot be opened, as on a computer without one.
class MissingSink : public AudioSink {
 public:
  SpeechStatus Open(int) override {
    return SpeechStatus::Failed("no sound output");
  }
  bool Write(std::span<const int16_t>) override { return false; }
  void Drain() override {}
  void Flush() override {}
};

}  // namespace vantrel::voice::testing
