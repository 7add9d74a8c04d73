/*
 * Drives a small Qt voice window by pressing its button, then checks what was spoken and what the
 * user was told. Sound goes to recording sinks that write into one shared recording, and messages
 * go to a callback that stores them instead of opening a box. Each test has its own folder,
 * recording and window, while the application object is shared. Speech goes on after a press
 * returns, so tests wait on the recording before they read it; error messages are expected by the
 * time the press returns.
 */
#include "voice_window/voice_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "testing/test_folder.h"
#include "voice/pulse_audio_sink.h"
#include "voice/recording_sink.h"

// Fontconfig, under Qt's font database, keeps a cache it never frees.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

namespace vantrel::voice {
namespace {

using ::testing::HasSubstr;
using testing::Recording;
using testing::RecordingSinks;

const char kError[] = "There was an error running this test: ";

class VoiceWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QApplication::instance() == nullptr) {
      // The platform is read when the application is constructed, so it must be set first.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      // QApplication keeps a reference to argc and uses argv for its whole life, so both are
      // static.
      static int argc = 1;
      static char name[] = "voice_window_test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
  }

  void SetUp() override { MakeWindow(RecordingSinks(recording_)); }

  // Also called by a test that needs another sink: the new window is built first, then the
  // assignment destroys the one from SetUp. The callback captures the fixture, so the window must
  // not outlive it.
  void MakeWindow(AudioSinkFactory sinks) {
    window_ = std::make_unique<VoiceWindow>(
        folder_.path(), std::move(sinks),
        [this](QWidget*, const QString& title, const QString& text,
               const QString& details) {
          told_.push_back(title + "|" + text);
          details_.push_back(details.toStdString());
        });
    window_->show();
  }

  void TearDown() override { window_.reset(); }

  // Tests call this after the window exists, so it must not depend on the file at construction.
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
  // Filled together with told_, so equal indexes belong to one message.
  std::vector<std::string> details_;  // of each message told
  std::unique_ptr<VoiceWindow> window_;
};

TEST_F(VoiceWindowTest, LaysOutTheNoticeAndTheButton) {
  EXPECT_EQ(window_->windowTitle(), "Voice Test");
  EXPECT_EQ(window_->size(), QSize(436, 127));
  // Equal limits mean that the user cannot resize the window.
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
  // Set by a drain, not a flush: the sentence was played out.
  EXPECT_TRUE(heard[0].ended);
  // About eleven seconds of the sentence at 160 words a minute.
  const double seconds =
      double(heard[0].samples.size()) / recording_->sample_rate();
  EXPECT_GT(seconds, 8);
  EXPECT_LT(seconds, 20);
}

// The message's own text says what is wrong and what to do here; the
// host product's advice on the folder stays where it applies, its Talkset.exe
// nowhere. The details keep the reason.
TEST_F(VoiceWindowTest, APressWithoutAGoodCharacterFileTellsTheError) {
  const struct {
    const char* content;  // of mike.acs; none for no file
    const char* reason;
    const char* to_do;
  } cases[] = {
      {nullptr, "cannot read", "run from the Corvane 99 folder"},
      {"mike\n", "line 1: not a \"key = value\" line",
       "run from the Corvane 99 folder"},
      {"# mike\nlanguage = en-us\nrate = 2000\n",
       "line 3: rate must be a whole number from 80 to 450",
       "run from the Corvane 99 folder"},
      {"language = xx-zz\n", "has no voice for the language \"xx-zz\"",
       "Install espeak-ng's voices (the Debian package espeak-ng-data)"},
  };
  for (const auto& [content, reason, to_do] : cases) {
    // Each write replaces the whole file under the same window, so every press has to read it
    // afresh.
    if (content != nullptr) std::ofstream(folder_ / "mike.acs") << content;
    told_.clear();
    details_.clear();
    Button()->click();
    ASSERT_EQ(told_.size(), 1u) << (content ? content : "no file");
    const std::string told = told_[0].toStdString();
    EXPECT_THAT(told,
                ::testing::StartsWith(std::string("Voice Test|") + kError));
    EXPECT_THAT(told, HasSubstr(reason));
    EXPECT_THAT(told, HasSubstr(to_do));
    EXPECT_THAT(told, ::testing::Not(HasSubstr("Talkset")));
    EXPECT_THAT(details_[0], HasSubstr(reason));
    EXPECT_THAT(details_[0], HasSubstr("mike.acs"));
    EXPECT_TRUE(window_->isVisible());
  }
  window_->close();
  EXPECT_EQ(recording_->samples_heard(), 0u);
}

// The real sound output, with no server where it looks: the details name the
// sound server.
TEST_F(VoiceWindowTest, APressWithoutASoundServerSaysSo) {
  WriteMike();
  // A null result means unset, as distinct from set but empty, so the variable can be put back
  // exactly as it was.
  const QByteArray server = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER",
          "unix:" + QByteArray((folder_ / "no-server").c_str()));
  MakeWindow(MakePulseAudioSink);
  // The variable is restored right after this, so the attempt to connect has to happen within the
  // click.
  Button()->click();
  if (server.isNull()) {
    qunsetenv("PULSE_SERVER");
  } else {
    qputenv("PULSE_SERVER", server);
  }
  ASSERT_EQ(told_.size(), 1u);
  const std::string told = told_[0].toStdString();
  EXPECT_THAT(told, ::testing::StartsWith(std::string("Voice Test|") + kError));
  EXPECT_THAT(told, HasSubstr("the sound server"));
  EXPECT_THAT(told, HasSubstr("Start the desktop's sound server"));
  EXPECT_THAT(told, ::testing::Not(HasSubstr("Corvane 99 folder")));
  EXPECT_THAT(details_[0], HasSubstr("the sound server"));
}

// The message box of the program shows the reason under its details.
TEST_F(VoiceWindowTest, TheMessageBoxShowsTheDetails) {
  QString text;
  QString details;
  // The call below blocks in the box's own event loop. The timer is queued beforehand so that it
  // fires inside that loop, reads the box and accepts it, which lets the call return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text();
    details = box->detailedText();
    box->accept();
  });
  VoiceWindow::TellWithMessageBox(
      window_.get(), "Voice Test", kError,
      "mike.acs, line 1: not a \"key = value\" line");
  EXPECT_EQ(text, kError);
  EXPECT_EQ(details, "mike.acs, line 1: not a \"key = value\" line");
}

TEST_F(VoiceWindowTest, TwoPressesSpeakTwice) {
  WriteMike();
  Button()->click();
  ASSERT_TRUE(recording_->WaitForUtterances(1));
  Button()->click();
  ASSERT_TRUE(recording_->WaitForUtterances(2));
  EXPECT_TRUE(told_.empty());
  // Each press opens a sink of its own.
  EXPECT_EQ(recording_->sinks_opened(), 2);
  const auto heard = recording_->utterances();
  ASSERT_EQ(heard.size(), 2u);
  // The lengths may differ by one percent, such as 2400 samples in 240000.
  EXPECT_NEAR(double(heard[0].samples.size()), double(heard[1].samples.size()),
              0.01 * heard[0].samples.size());
}

TEST_F(VoiceWindowTest, ClosingWithoutAPressEndsQuietly) {
  WriteMike();
  EXPECT_TRUE(window_->close());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(told_.empty());
  // Merely showing the window must not open the sound output.
  EXPECT_EQ(recording_->sinks_opened(), 0);
}

TEST_F(VoiceWindowTest, ClosingDuringSpeechSilencesIt) {
  WriteMike();
  // Each write now takes 3 ms, so the sentence is still under way when the window closes.
  MakeWindow(RecordingSinks(recording_, std::chrono::milliseconds(3)));
  Button()->click();
  ASSERT_TRUE(recording_->WaitForSound());
  EXPECT_TRUE(window_->close());
  // Nothing waits here, so the close must have flushed the sink before it returned.
  const auto heard = recording_->utterances();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].cut);
  EXPECT_TRUE(told_.empty());
}

}  // namespace
}  // namespace vantrel::voice
