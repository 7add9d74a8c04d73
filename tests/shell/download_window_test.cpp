/*
 * Clicks and types into a real download window, then checks what it did to the shared
 * DownloadState, to the host interface and through message boxes. The links file must exist before
 * the window is built, because the list is filled once at that point. The schedule flag, minute
 * counter and chosen link land in the state, while downloads, stops, the indicator and the check
 * interval go through the host. A message box blocks the click that opened it, so clicks expected
 * to raise one run inside a helper that answers from the event loop.
 */
#include "shell/download_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>

#include "download/link_list.h"
#include "testing/test_folder.h"

namespace vantrel {
namespace {

// Takes the place of the window's owner and fetches nothing. It counts downloads and stops, and
// its check_interval is both what the window reads to fill the box and what "Activate" writes
// back.
class RecordingHost : public DownloadHost {
 public:
  void ShowScheduleOn(bool on) override { indicator.push_back(on); }
  void GetMetar() override { ++downloads; }
  void StopDownload() override { ++stops; }
  int16_t CheckInterval() const override { return check_interval; }
  void SetCheckInterval(int16_t minutes) override { check_interval = minutes; }
  // Kept as a list rather than a last value, so a test can tell "never called" (empty) from
  // "switched off once" ({false}).
  std::vector<bool> indicator;
  int downloads = 0;
  int stops = 0;
  int16_t check_interval = 45;
};

class DownloadWindowTest : public ::testing::Test {
 protected:
  DownloadWindowTest() {
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // window below reads them. Padding and a blank line are put in on purpose, to show what the
    // list trims and what it keeps.
    std::ofstream(folder_ / kLinksFileName, std::ios::binary)
        << "  http://a/one.txt\r\n\r\nhttp://b/{HH}Z.TXT  \r\n";
    window_ = std::make_unique<DownloadWindow>(state_, folder_.path(), host_);
  }

  // Runs `action` and answers the message box it shows with OK; the box's
  // text, or an empty text when none was shown.
  std::string AnswerMessage(const std::function<void()>& action) {
    std::string text;
    // The timer has to be set before the action runs: a modal box starts its own event loop inside
    // the click, and this zero-delay call fires there while action() is still waiting.
    QTimer::singleShot(0, [&text] {
      // The cast gives null when no modal widget is up or it is not a message box; the text then
      // stays empty.
      if (auto* box =
              qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text =
            box->windowTitle().toStdString() + ": " + box->text().toStdString();
        box->accept();
      }
    });
    action();
    return text;
  }

  void Select(int row) { window_->links_list->setCurrentRow(row); }

  // The window goes on using state_ and host_ after it is built, so they are declared before
  // window_ and outlive it.
  testing::TestFolder folder_;
  DownloadState state_;
  RecordingHost host_;
  std::unique_ptr<DownloadWindow> window_;
};

TEST_F(DownloadWindowTest, ControlsStandAtTheirDesignPlaces) {
  // The four command buttons join without gaps: 169 + 66 = 235, then 301, 367 and 433, which is
  // also the list's right edge (5 + 428).
  EXPECT_EQ(window_->windowTitle(), "Auto Metar Download");
  EXPECT_EQ(window_->size(), QSize(439, 471));
  const struct {
    QWidget* control;
    QRect pixels;
    const char* caption;
  } cases[] = {
      {window_->links_list, {5, 5, 428, 407}, nullptr},
      {window_->interval_box, {6, 422, 23, 19}, nullptr},
      {window_->interval_label, {31, 424, 143, 21}, "Check Interval (15 - 90)"},
      {window_->get_now_button, {169, 415, 66, 24}, "Get Now!"},
      {window_->deactivate_button, {235, 415, 66, 24}, "Deactivate"},
      {window_->activate_button, {301, 415, 66, 24}, "Activate"},
      {window_->close_button, {367, 415, 66, 24}, "Close"},
      {window_->reset_timer_button, {4, 447, 100, 19}, "Reset Timer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.control->geometry(), c.pixels) << c.caption;
    // Only push buttons have their text compared; the list and the interval box carry a null
    // caption, which must not reach the comparison.
    if (auto* button = qobject_cast<QPushButton*>(c.control)) {
      EXPECT_EQ(button->text().toStdString(), c.caption);
    }
  }
}

TEST_F(DownloadWindowTest, ListsTheLinksOnceAndShowsTheInterval) {
  // The blank line keeps its own row, so row numbers match line numbers in the links file.
  ASSERT_EQ(window_->links_list->count(), 3);
  EXPECT_EQ(window_->Link(0), "http://a/one.txt");
  EXPECT_EQ(window_->Link(1), "");
  EXPECT_EQ(window_->Link(2), "http://b/{HH}Z.TXT");
  // A row past the end or below zero gives an empty link. QListWidget reports -1 when no row is
  // current, so that value has to be accepted.
  EXPECT_EQ(window_->Link(3), "");
  EXPECT_EQ(window_->Link(-1), "");
  EXPECT_EQ(window_->interval_box->text(), "45");

  // The file now holds a single link, so reading it again on show or in LoadLinks would change the
  // count from 3.
  std::ofstream(folder_ / kLinksFileName, std::ios::binary) << "http://c\r\n";
  window_->show();
  window_->close();
  EXPECT_TRUE(window_->isHidden());
  window_->LoadLinks();
  window_->show();
  EXPECT_EQ(window_->links_list->count(), 3) << "the list is read only once";
  window_->hide();
}

TEST_F(DownloadWindowTest, AMissingLinksFileGivesAnEmptyList) {
  DownloadWindow empty(state_, folder_ / "nowhere", host_);
  EXPECT_EQ(empty.links_list->count(), 0);
  EXPECT_EQ(AnswerMessage([&] { empty.activate_button->click(); }),
            "Vantrel: METAR file not selected in list. Make sure a valid "
            "link is selected.");
  EXPECT_FALSE(state_.AutoDownload);
}

TEST_F(DownloadWindowTest, NothingSelectedTellsTheUserAndChangesNothing) {
  window_->show();
  for (QPushButton* button :
       {window_->activate_button, window_->get_now_button}) {
    EXPECT_EQ(AnswerMessage([button] { button->click(); }),
              "Vantrel: METAR file not selected in list. Make sure a valid "
              "link is selected.");
  }
  EXPECT_TRUE(host_.indicator.empty()) << "the Auto label stays black";
  EXPECT_EQ(host_.downloads, 0);
  EXPECT_FALSE(state_.AutoDownload);
  EXPECT_TRUE(window_->isVisible());
  window_->hide();
}

TEST_F(DownloadWindowTest, ActivateStartsTheScheduleWithTheBoxsInterval) {
  window_->show();
  Select(2);
  // A counter other than 0 makes the restart visible: activation has to begin a full interval, not
  // go on from minute 7.
  state_.MinuteCounter = 7;
  window_->interval_box->setText("15");
  window_->activate_button->click();
  EXPECT_EQ(host_.indicator, std::vector<bool>{true});
  EXPECT_TRUE(window_->isHidden());
  EXPECT_TRUE(state_.AutoDownload);
  EXPECT_EQ(state_.MinuteCounter, 0);
  EXPECT_EQ(state_.SelectedLink, 2);
  EXPECT_EQ(host_.check_interval, 15);
  EXPECT_EQ(host_.downloads, 0);

  window_->show();
  // The host already holds 15, a valid interval, so the empty box is accepted here; with 0 saved
  // it is refused.
  window_->interval_box->setText("");
  window_->activate_button->click();
  EXPECT_EQ(host_.check_interval, 15) << "an empty box keeps the interval";
}

// A value outside 15 to 90 minutes is never scheduled, however often
// "Activate" is pressed: it tells why and changes nothing.
TEST_F(DownloadWindowTest,
       ActivateWithAnIntervalOutsideTheRangeSchedulesNothing) {
  const struct {
    // The interval the host holds before the press. It decides the empty-box case: 45 could be
    // kept, but 0 lies outside the range, so the user is asked for a value.
    int16_t saved;
    const char* box;
    const char* message;
  } cases[] = {
      {45, "0", "Vantrel: Only enter values from 15 to 90"},
      {45, "91", "Vantrel: Only enter values from 15 to 90"},
      {45, "14", "Vantrel: Only enter values from 15 to 90"},
      {0, "", "Vantrel: Please enter a value!"},
  };
  for (const auto& c : cases) {
    host_.check_interval = c.saved;
    window_->show();
    // Its activation shows the saved interval; the box is typed in after.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    Select(0);
    window_->interval_box->setText(c.box);
    // The second press must meet the same refusal, which shows that the first one did not store
    // the bad value or clear the way for it.
    for (int press = 0; press < 2; ++press) {
      EXPECT_EQ(AnswerMessage([this] { window_->activate_button->click(); }),
                c.message)
          << c.box;
    }
    EXPECT_FALSE(state_.AutoDownload) << c.box;
    EXPECT_TRUE(host_.indicator.empty()) << "the Auto label stays black";
    EXPECT_EQ(host_.check_interval, c.saved);
    EXPECT_TRUE(window_->isVisible());
    window_->hide();
  }
}

TEST_F(DownloadWindowTest, DeactivateResetAndClose) {
  state_.AutoDownload = true;
  state_.MinuteCounter = 9;
  window_->show();
  window_->reset_timer_button->click();
  EXPECT_EQ(state_.MinuteCounter, 0);
  EXPECT_TRUE(window_->isVisible()) << "Reset Timer keeps the window open";
  state_.MinuteCounter = 4;
  window_->deactivate_button->click();
  EXPECT_FALSE(state_.AutoDownload);
  EXPECT_EQ(state_.MinuteCounter, 0);
  // Exactly one entry: "Reset Timer" before it must not touch the indicator, as the schedule goes
  // on running.
  EXPECT_EQ(host_.indicator, std::vector<bool>{false});
  EXPECT_TRUE(window_->isHidden());
  window_->show();
  window_->close_button->click();
  EXPECT_TRUE(window_->isHidden());
}

// "Deactivate" and the close box stop a download under way; "Close" and
// the other buttons leave it running.
TEST_F(DownloadWindowTest, DeactivateAndTheCloseBoxStopTheDownload) {
  window_->show();
  window_->close_button->click();
  window_->show();
  window_->reset_timer_button->click();
  EXPECT_EQ(host_.stops, 0);
  window_->deactivate_button->click();
  EXPECT_EQ(host_.stops, 1);
  window_->show();
  // QWidget::close() returns false when the close event is ignored, so the window hides itself and
  // the same object can be shown again.
  EXPECT_FALSE(window_->close()) << "the close box only hides the window";
  EXPECT_TRUE(window_->isHidden());
  // One stop came from "Deactivate" and one from the close box.
  EXPECT_EQ(host_.stops, 2);
}

TEST_F(DownloadWindowTest, ARunningDownloadIsShownAndGetNowWaits) {
  window_->ShowDownloadRunning(true);
  EXPECT_FALSE(window_->get_now_button->isEnabled());
  EXPECT_TRUE(window_->deactivate_button->toolTip().contains("Deactivate"));
  window_->ShowDownloadRunning(false);
  EXPECT_TRUE(window_->get_now_button->isEnabled());
  EXPECT_TRUE(window_->deactivate_button->toolTip().isEmpty());
}

TEST_F(DownloadWindowTest, GetNowFetchesTheSelectedLinkLeavingTheSchedule) {
  state_.AutoDownload = true;
  // Both values must survive the click: a manual fetch neither ends the schedule nor restarts its
  // countdown, so the counter stays at 5.
  state_.MinuteCounter = 5;
  window_->show();
  Select(0);
  window_->get_now_button->click();
  EXPECT_EQ(host_.downloads, 1);
  EXPECT_EQ(state_.SelectedLink, 0);
  EXPECT_TRUE(window_->isHidden());
  EXPECT_TRUE(state_.AutoDownload);
  EXPECT_EQ(state_.MinuteCounter, 5);
  EXPECT_TRUE(host_.indicator.empty());
}

TEST_F(DownloadWindowTest, TheIntervalBoxTakesDigitsOnly) {
  window_->show();
  window_->activateWindow();
  window_->interval_box->setFocus();
  window_->interval_box->clear();
  // Of the four characters only the 1 gets through. In the next keys the 5 makes "15" and the 7 is
  // dropped because the box is full.
  QTest::keyClicks(window_->interval_box, "a1-.");
  EXPECT_EQ(window_->interval_box->text(), "1");
  QTest::keyClicks(window_->interval_box, "57");
  EXPECT_EQ(window_->interval_box->text(), "15") << "two characters at most";
  QTest::keyClick(window_->interval_box, Qt::Key_Backspace);
  EXPECT_EQ(window_->interval_box->text(), "15") << "Backspace is dropped too";
  window_->hide();
}

TEST_F(DownloadWindowTest, LeavingTheBoxChecksTheInterval) {
  window_->show();
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Vantrel: Please enter a value!"},
      {"14", "Vantrel: Only enter values from 15 to 90"},
      {"91", "Vantrel: Only enter values from 15 to 90"},
      {"30", ""},
  };
  for (const auto& c : cases) {
    window_->interval_box->setText(c.text);
    // The focus event is sent straight to the box, so the check does not depend on which widget
    // has the focus. sendEvent returns only after the box was answered, which is why it runs
    // inside the helper.
    EXPECT_EQ(AnswerMessage([this] {
                QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(window_->interval_box, &leave);
              }),
              c.message)
        << c.text;
  }
  // Another window taking the focus is not the user leaving the box.
  window_->interval_box->setText("");
  // The same empty box drew "Please enter a value!" above; only the focus reason differs, and it
  // alone must silence the check.
  EXPECT_EQ(AnswerMessage([this] {
              QFocusEvent leave(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
              QApplication::sendEvent(window_->interval_box, &leave);
            }),
            "");
  window_->hide();
}

TEST_F(DownloadWindowTest, ActivatingTheWindowShowsTheIntervalAgain) {
  // Typed text that was not activated is lost here: the window reads 20 from the host again and
  // puts it over the 77. Tests that type an interval therefore do it after the window is shown.
  window_->interval_box->setText("77");
  host_.check_interval = 20;
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(window_.get(), &activate);
  EXPECT_EQ(window_->interval_box->text(), "20");
}

}  // namespace
}  // namespace vantrel
