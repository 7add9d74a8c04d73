/*
 * Runs speech from character file to sound output with the real espeak-ng engine, mostly into
 * sinks that record the samples instead of playing them. RunVoiceTest returns before the speech is
 * heard, so tests that examine utterances first wait on the Recording and then copy them: a
 * drained utterance is marked ended, a flushed one cut. The fixture keeps its control between
 * runs, which is how a second run meets the speech of the first. Other tests use the engine, a
 * SpeechControl or the PulseAudio sink directly.
 */
#include "voice/speech_control.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>

#include "testing/test_folder.h"
#include "voice/pulse_audio_sink.h"
#include "voice/recording_sink.h"
#include "voice/speech_engine.h"
#include "voice/voice_test.h"

namespace vantrel::voice {
namespace {

using testing::Recording;
using testing::RecordingSinks;
using testing::Utterance;

// Must follow kTestSentence, since the expected durations are reckoned from it.
constexpr double kSentenceWords = 33;

// The defaults, with pitch 45 and volume 100, match the settings in FullSentence; change both
// together, or the sample counts can no longer be compared.
void WriteCharacter(const std::filesystem::path& path, int rate = 160,
                    const std::string& language = "en-us",
                    const std::string& variant = "m3") {
  std::ofstream(path) << "language = " << language << "\nvariant = " << variant
                      << "\nrate = " << rate << "\npitch = 45\nvolume = 100\n";
}

// Root mean square, the loudness of the samples. The squares are summed as double because their
// sum soon outgrows an int. No samples give 0, which fails the loudness checks instead of dividing
// by zero.
double Rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t sample : samples) sum += double(sample) * sample;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

// The whole test sentence as mike.acs at `rate` says it.
std::vector<int16_t> FullSentence(int rate) {
  EXPECT_TRUE(StartSpeechEngine().ok());
  VoiceSettings settings{"en-us", "m3", rate, 45, 100};
  EngineVoice voice;
  EXPECT_TRUE(FindVoice(settings, &voice).ok());
  std::atomic<bool> never(false);
  std::vector<int16_t> samples;
  EXPECT_TRUE(Synthesize(voice, kTestSentence, never, &samples).ok());
  return samples;
}

class VoiceTestTest : public ::testing::Test {
 protected:
  vantrel::testing::TestFolder folder_;
  std::shared_ptr<Recording> recording_ = std::make_shared<Recording>();
  std::unique_ptr<SpeechControl> agent_;

  // The gate opens first: a test that stops early may leave it closed, and a speech thread waiting
  // in Write could then not finish. EndVoiceTest is also reached with agent_ already null, after a
  // failed run or a test that ended the speech itself.
  void TearDown() override {
    recording_->OpenGate();
    EndVoiceTest(&agent_);
  }
};

TEST_F(VoiceTestTest, SpeaksTheSentenceAtTheFilesRate) {
  double seconds_at[2] = {};
  const int rates[2] = {120, 300};
  for (int i = 0; i < 2; ++i) {
    // A new recording for each rate, so that waiting for one utterance cannot be satisfied by the
    // previous round. The control in agent_ is carried over.
    auto recording = std::make_shared<Recording>();
    WriteCharacter(folder_ / "mike.acs", rates[i]);
    const SpeechStatus status =
        RunVoiceTest(&agent_, folder_.path(), RecordingSinks(recording));
    ASSERT_TRUE(status.ok()) << status.reason();
    ASSERT_TRUE(recording->WaitForUtterances(1));
    const std::vector<Utterance> heard = recording->utterances();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].ended);
    EXPECT_GT(Rms(heard[0].samples), 1000) << "rate " << rates[i];
    seconds_at[i] = double(heard[0].samples.size()) / recording->sample_rate();
    // At 120 words a minute, 33 * 60 / 120 = 16.5 seconds, so 11.55 to 23.1 pass; at 300 it is 6.6
    // seconds, so 4.62 to 9.24 pass.
    const double expected = kSentenceWords * 60 / rates[i];
    EXPECT_GT(seconds_at[i], 0.7 * expected) << "rate " << rates[i];
    EXPECT_LT(seconds_at[i], 1.4 * expected) << "rate " << rates[i];
  }
  // The rates differ by 2.5 times. The bands above alone would let 11.55 and 9.24 seconds pass, a
  // ratio of only 1.25.
  EXPECT_GT(seconds_at[0], 2 * seconds_at[1]);
}

TEST_F(VoiceTestTest, AnyFailureStopsTheTestBeforeAnythingIsSaid) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    const char* reason;
  };
  // Each prepare puts something, or nothing, at the path of mike.acs. The empty file needs the
  // braces: std::ofstream(file); would declare a variable called file instead of opening one.
  const Case cases[] = {
      {"no file", [](const auto&) {}, "No such file"},
      {"a folder",
       [](const auto& file) { std::filesystem::create_directory(file); },
       "it is a folder, not a file"},
      {"malformed", [](const auto& file) { std::ofstream(file) << "mike\n"; },
       "line 1: not a \"key = value\" line"},
      {"empty", [](const auto& file) { std::ofstream{file}; },
       "no language is given"},
      {"unknown language",
       [](const auto& file) { WriteCharacter(file, 160, "xx-zz"); },
       "no voice for the language \"xx-zz\""},
      {"mbrola language",
       [](const auto& file) { WriteCharacter(file, 160, "en-uk"); },
       "no voice for the language \"en-uk\""},
      {"unknown variant",
       [](const auto& file) { WriteCharacter(file, 160, "en-us", "m99"); },
       "no voice variant \"m99\""},
  };
  for (const Case& test : cases) {
    // A new folder for each case, since create_directory and the missing file both need the path
    // to be free.
    vantrel::testing::TestFolder folder;
    test.prepare(folder / "mike.acs");
    auto recording = std::make_shared<Recording>();
    const SpeechStatus status =
        RunVoiceTest(&agent_, folder.path(), RecordingSinks(recording));
    EXPECT_FALSE(status.ok()) << test.name;
    EXPECT_NE(status.reason().find(test.reason), std::string::npos)
        << test.name << ": " << status.reason();
    // A failed control is released with its sound output.
    EXPECT_EQ(agent_, nullptr) << test.name;
    EXPECT_EQ(recording->samples_heard(), 0u) << test.name;
  }
}

TEST_F(VoiceTestTest, WithoutASoundOutputTheTestFails) {
  WriteCharacter(folder_ / "mike.acs");
  const SpeechStatus status = RunVoiceTest(&agent_, folder_.path(), [] {
    return std::make_unique<testing::MissingSink>();
  });
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.reason(), "no sound output");
  EXPECT_FALSE(RunVoiceTest(&agent_, folder_.path(), nullptr).ok());
}

TEST_F(VoiceTestTest, DoesNotWaitForTheSpeechToBeHeard) {
  WriteCharacter(folder_ / "mike.acs");
  // With the gate closed, the sink's first Write waits before it adds an utterance, so the count
  // below stays 0 however fast the speech thread is.
  recording_->CloseGate();
  ASSERT_TRUE(
      RunVoiceTest(&agent_, folder_.path(), RecordingSinks(recording_)).ok());
  // The output has not taken a single sample, yet the test is done.
  EXPECT_EQ(recording_->samples_heard(), 0u);
  recording_->OpenGate();
  ASSERT_TRUE(recording_->WaitForUtterances(1));
}

TEST_F(VoiceTestTest, ASecondTestDuringSpeechCutsTheFirstAndSpeaksAgain) {
  WriteCharacter(folder_ / "mike.acs");
  const size_t full = FullSentence(160).size();
  // Each twentieth of a second of sound takes a few milliseconds to "play".
  const auto sinks = RecordingSinks(recording_, std::chrono::milliseconds(3));
  ASSERT_TRUE(RunVoiceTest(&agent_, folder_.path(), sinks).ok());
  // The first sink adds its utterance only on its first Write. Were the second run to start
  // sooner, the flush could find nothing to mark as cut, and the wait for two utterances would run
  // out.
  ASSERT_TRUE(recording_->WaitForSound());
  ASSERT_TRUE(RunVoiceTest(&agent_, folder_.path(), sinks).ok());
  ASSERT_TRUE(recording_->WaitForUtterances(2));

  const std::vector<Utterance> heard = recording_->utterances();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].cut);
  EXPECT_LT(heard[0].samples.size(), full);
  EXPECT_TRUE(heard[1].ended);
  // espeak-ng's output differs by a few samples from one utterance to the
  // next; the second is the whole sentence.
  EXPECT_NEAR(double(heard[1].samples.size()), double(full), 0.01 * full);
  // Each run opens a sink of its own, but both write into the one recording, so the utterances
  // stand in the order they began.
  EXPECT_EQ(recording_->sinks_opened(), 2);
}

TEST_F(VoiceTestTest, TwoTestsOneAfterTheOtherSpeakTwice) {
  WriteCharacter(folder_ / "mike.acs");
  const auto sinks = RecordingSinks(recording_);
  ASSERT_TRUE(RunVoiceTest(&agent_, folder_.path(), sinks).ok());
  // Without this wait the second run would cut the first, as in the test before.
  ASSERT_TRUE(recording_->WaitForUtterances(1));
  ASSERT_TRUE(RunVoiceTest(&agent_, folder_.path(), sinks).ok());
  ASSERT_TRUE(recording_->WaitForUtterances(2));
  const std::vector<Utterance> heard = recording_->utterances();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].ended && heard[1].ended);
  EXPECT_NEAR(double(heard[0].samples.size()), double(heard[1].samples.size()),
              0.01 * heard[0].samples.size());
  EXPECT_GT(Rms(heard[1].samples), 1000);
}

TEST_F(VoiceTestTest, EndingTheTestSilencesTheCharacterAtOnce) {
  WriteCharacter(folder_ / "mike.acs");
  ASSERT_TRUE(
      RunVoiceTest(&agent_, folder_.path(),
                   RecordingSinks(recording_, std::chrono::milliseconds(3)))
          .ok());
  ASSERT_TRUE(recording_->WaitForSound());
  EndVoiceTest(&agent_);
  EXPECT_EQ(agent_, nullptr);
  // There is no wait here: the cut must already be recorded when EndVoiceTest returns.
  const std::vector<Utterance> heard = recording_->utterances();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].cut);
  EXPECT_LT(heard[0].samples.size(), FullSentence(160).size());
}

TEST(SpeechEngineTest, FindsTheVoicesAPersonWouldAskFor) {
  ASSERT_TRUE(StartSpeechEngine().ok());
  struct Case {
    const char* language;
    const char* variant;
    const char* name;
  };
  // The language is matched whatever its case, so "EN-US" finds en-US, and "en-gb" finds the voice
  // named gmw/en. A variant is added after a plus sign; an empty one adds nothing.
  const Case cases[] = {
      {"en-us", "m3", "gmw/en-US+m3"}, {"EN-US", "", "gmw/en-US"},
      {"en-gb", "f2", "gmw/en+f2"},    {"en-gb-x-rp", "", "gmw/en-GB-x-rp"},
      {"de", "Mike", "gmw/de+Mike"},
  };
  for (const Case& test : cases) {
    EngineVoice voice;
    const SpeechStatus status =
        FindVoice({test.language, test.variant, 200, 10, 150}, &voice);
    ASSERT_TRUE(status.ok()) << test.language << ": " << status.reason();
    EXPECT_EQ(voice.name, test.name);
    EXPECT_EQ(voice.rate, 200);
    EXPECT_EQ(voice.pitch, 10);
    EXPECT_EQ(voice.volume, 150);
  }
  EngineVoice voice;
  // Variants do heed case: "Mike" is found above, "mike" is not.
  EXPECT_FALSE(FindVoice({"en-us", "mike", 175, 50, 100}, &voice).ok());
}

TEST(SpeechControlTest, CharactersNeedAConnectionAndANameOfTheirOwn) {
  vantrel::testing::TestFolder folder;
  WriteCharacter(folder / "mike.acs");
  auto recording = std::make_shared<Recording>();
  SpeechControl control(RecordingSinks(recording));
  EXPECT_FALSE(control.Load("mike", folder / "mike.acs").ok());
  ASSERT_TRUE(control.Connect().ok());
  EXPECT_FALSE(control.Load("", folder / "mike.acs").ok());
  ASSERT_TRUE(control.Load("mike", folder / "mike.acs").ok());
  EXPECT_FALSE(control.Load("mike", folder / "mike.acs").ok());
  EXPECT_EQ(control.Character("Mike"), nullptr);
  ASSERT_NE(control.Character("mike"), nullptr);

  control.Disconnect();
  EXPECT_FALSE(control.connected());
  EXPECT_EQ(control.Character("mike"), nullptr);
  // One sink serves the whole control, whatever number of loads were tried or refused.
  EXPECT_EQ(recording->sinks_opened(), 1);
}

TEST(SpeechControlTest, UtterancesAreSpokenInTurn) {
  vantrel::testing::TestFolder folder;
  WriteCharacter(folder / "mike.acs");
  auto recording = std::make_shared<Recording>();
  SpeechControl control(RecordingSinks(recording));
  ASSERT_TRUE(control.Connect().ok());
  ASSERT_TRUE(control.Load("mike", folder / "mike.acs").ok());
  SpeechCharacter* mike = control.Character("mike");
  ASSERT_TRUE(mike->Speak("One.").ok());
  // Asked for without waiting for "One." to end: Speak queues behind earlier speech, where a
  // second RunVoiceTest cuts it.
  ASSERT_TRUE(mike->Speak("One. Two. Three. Four.").ok());
  ASSERT_TRUE(recording->WaitForUtterances(2));
  const std::vector<Utterance> heard = recording->utterances();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].ended && heard[1].ended);
  // Four words against one must give more than twice the samples, which also shows the order:
  // swapped utterances would fail here.
  EXPECT_LT(2 * heard[0].samples.size(), heard[1].samples.size());
}

TEST(PulseAudioSinkTest, WithoutASoundServerThereIsNoOutput) {
  const char* before = getenv("PULSE_SERVER");
  // Copied because setenv may invalidate the pointer getenv returned; afterwards `before` is only
  // compared with null.
  const std::string saved = before == nullptr ? "" : before;
  vantrel::testing::TestFolder folder;
  const std::string server = "unix:" + (folder / "no-server").string();
  setenv("PULSE_SERVER", server.c_str(), 1);
  const SpeechStatus status = MakePulseAudioSink()->Open(22050);
  // A variable that was unset is removed again, not left empty, so later tests see the environment
  // as it was.
  if (before == nullptr) {
    unsetenv("PULSE_SERVER");
  } else {
    setenv("PULSE_SERVER", saved.c_str(), 1);
  }
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.reason().starts_with("no sound output: "))
      << status.reason();
}

// Run by CTest with ESPEAK_DATA_PATH naming a folder without speech data.
TEST(SpeechEngineWithoutDataTest, CannotStartAndSaysSo) {
  if (getenv("VANTREL_NO_SPEECH_DATA") == nullptr) {
    GTEST_SKIP() << "needs ESPEAK_DATA_PATH without speech data";
  }
  vantrel::testing::TestFolder folder;
  WriteCharacter(folder / "mike.acs");
  auto recording = std::make_shared<Recording>();
  std::unique_ptr<SpeechControl> agent;
  const SpeechStatus status =
      RunVoiceTest(&agent, folder.path(), RecordingSinks(recording));
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(
      status.reason().starts_with("the espeak-ng speech engine cannot start"))
      << status.reason();
  // The engine must start before the sound output is opened, so its failure leaves no sink behind.
  EXPECT_EQ(recording->sinks_opened(), 0);
}

}  // namespace
}  // namespace vantrel::voice
