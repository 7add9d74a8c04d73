#include "voice/voice_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <fstream>

#include "testing/test_folder.h"
#include "voice/recording_sink.h"

// Fontconfig, under Qt's font database, keeps a cache it never frees.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace vantrel::voice {
namespace {

using testing::Recording;
using testing::RecordingSinks;

const char kError[] =
    "There was an error running this test. Please make sure this file is "
    "being run from the Corvane 99 folder. Also try running Talkset.exe in "
    "this same folder.";

class VoiceWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char name[] = "voice_window_test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
  }

  void SetUp() override {
    window_ = std::make_unique<VoiceWindow>(
        folder_.path(), RecordingSinks(recording_),
        [this](QWidget*, const QString& title, const QString& text) {
          told_.push_back(title + "|" + text);
        });
    window_->show();
  }

  void TearDown() override { window_.reset(); }

  void WriteMike() {
    std::ofstream(folder_ / "mike.acs")
        << "language = en-us\nvariant = m3\nrate = 160\n";
  }
  QPushButton* Button() {
    return window_->findChild<QPushButton*>(QStringLiteral("Command1"));
  }

  vantrel::testing::TestFolder folder_;
  std::shared_ptr<Recording> recording_ = std::make_shared<Recording>();
  std::vector<QString> told_;
  std::unique_ptr<VoiceWindow> window_;
};

TEST_F(VoiceWindowTest, LaysOutTheNoticeAndTheButton) {
  EXPECT_EQ(window_->windowTitle(), "Voice Test");
  EXPECT_EQ(window_->size(), QSize(436, 127));
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

  auto* label = window_->findChild<QLabel*>(QStringLiteral("Label1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(),
            "Make sure Flight Simulator is not active during this test. If you "
            "have problems, make sure the volume of your speakers are turned "
            "up. Also, try running Talkset.exe in the Corvane 99 folder, then "
            "reboot before trying this test again.");
  EXPECT_EQ(label->geometry(), QRect(9, 5, 424, 42));
  // The whole notice fits its rectangle.
  const QRect needed = label->fontMetrics().boundingRect(
      QRect(QPoint(0, 0), label->size()), Qt::TextWordWrap, label->text());
  EXPECT_LE(needed.height(), label->height());

  ASSERT_NE(Button(), nullptr);
  EXPECT_EQ(Button()->text(), "Click Here to Test");
  EXPECT_EQ(Button()->geometry(), QRect(140, 59, 162, 33));
}

TEST_F(VoiceWindowTest, APressSpeaksTheSentence) {
  WriteMike();
  Button()->click();
  ASSERT_TRUE(recording_->WaitForUtterances(1));
  EXPECT_TRUE(told_.empty());
  const auto heard = recording_->utterances();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].ended);
  // About eleven seconds of the sentence at 160 words a minute.
  const double seconds =
      double(heard[0].samples.size()) / recording_->sample_rate();
  EXPECT_GT(seconds, 8);
  EXPECT_LT(seconds, 20);
}

TEST_F(VoiceWindowTest, APressWithoutAGoodCharacterFileTellsTheError) {
  const char* files[] = {nullptr, "mike\n", "language = xx-zz\n"};
  for (const char* content : files) {
    if (content != nullptr) std::ofstream(folder_ / "mike.acs") << content;
    told_.clear();
    Button()->click();
    ASSERT_EQ(told_.size(), 1u) << (content ? content : "no file");
    EXPECT_EQ(told_[0], QString("Voice Test|") + kError);
    EXPECT_TRUE(window_->isVisible());
  }
  window_->close();
  EXPECT_EQ(recording_->samples_heard(), 0u);
}

TEST_F(VoiceWindowTest, TwoPressesSpeakTwice) {
  WriteMike();
  Button()->click();
  ASSERT_TRUE(recording_->WaitForUtterances(1));
  Button()->click();
  ASSERT_TRUE(recording_->WaitForUtterances(2));
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(recording_->sinks_opened(), 2);
  const auto heard = recording_->utterances();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(double(heard[0].samples.size()), double(heard[1].samples.size()),
              0.01 * heard[0].samples.size());
}

TEST_F(VoiceWindowTest, ClosingWithoutAPressEndsQuietly) {
  WriteMike();
  EXPECT_TRUE(window_->close());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(recording_->sinks_opened(), 0);
}

TEST_F(VoiceWindowTest, ClosingDuringSpeechSilencesIt) {
  WriteMike();
  window_ = std::make_unique<VoiceWindow>(
      folder_.path(), RecordingSinks(recording_, std::chrono::milliseconds(3)),
      [this](QWidget*, const QString& title, const QString& text) {
        told_.push_back(title + "|" + text);
      });
  window_->show();
  Button()->click();
  ASSERT_TRUE(recording_->WaitForSound());
  EXPECT_TRUE(window_->close());
  const auto heard = recording_->utterances();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].cut);
  EXPECT_TRUE(told_.empty());
}

}  // namespace
}  // namespace vantrel::voice
