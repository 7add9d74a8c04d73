/*
 * Works the strip's on-screen keys with mouse events and checks the entry text, the stations
 * briefed and the strip's position. Caption keys build up an entry; "Send" briefs its first four
 * characters, or the closest station when it is empty, and then scrolls the result. Scrolling runs
 * on the fixture's timer, whose list of waits shows whether a scroll took place. The closest
 * station needs both a position from tessmet_ and an entry in stations_, so emptying either one
 * makes "Send" fail with a status text.
 */
#include "program/keypad.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <string>
#include <vector>

#include "program/tracking_cycle.h"
#include "shell/strip_fixture.h"

namespace vantrel {
namespace {

using testing::StripFixture;

class KeypadTest : public StripFixture {
 protected:
  KeypadTest() {
    // Qt counts a child widget as visible only while its parent is shown, so the main window comes
    // up first.
    home_.show();
    strip_.ShowInMainWindow();
  }

  // The key showing `caption`, pressed with `button`.
  void Press(const QString& caption, Qt::MouseButton button = Qt::LeftButton) {
    // The search goes by the captions shown now, so a digit is found only after the first ten keys
    // were switched to digits. It ends at the first match because a right click changes captions,
    // and going on could press a second key.
    for (int i = 0; i < kKeyCount; ++i) {
      if (strip_.Key(i)->text() == caption) {
        PressKey(i, button);
        return;
      }
    }
    ADD_FAILURE() << "no key shows " << caption.toStdString();
  }
  void PressKey(int key, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(strip_.Key(key), button, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseRelease(strip_.Key(key), button, Qt::NoModifier, QPoint(3, 3));
  }
  void Type(const std::string& keys) {
    for (char c : keys) Press(QString(QChar(c)));
  }
  // "Send", and the scroll it starts run to its end.
  void Send() {
    PressKey(kSendKey);
    timer_.RunAll();
  }

  std::vector<QString> FirstTen() const {
    std::vector<QString> captions;
    for (int i = 0; i < kSwitchKeys; ++i) {
      captions.push_back(strip_.Key(i)->text());
    }
    return captions;
  }
  // Taking the array by reference with its size makes a caption list of another length fail to
  // compile, and lets std::begin and std::end find its bounds.
  static std::vector<QString> Captions(const char* const (&list)[kSwitchKeys]) {
    return std::vector<QString>(std::begin(list), std::end(list));
  }
};

TEST_F(KeypadTest, RightClickOnFirstTenKeysSwitchesLettersAndDigits) {
  Press("C", Qt::RightButton);
  EXPECT_EQ(FirstTen(), Captions(kDigitCaptions));
  EXPECT_EQ(strip_.entry(), "");
  // The tenth key shows "0" by now, so it is pressed by index. Any of the ten switches back, not
  // just the one that was clicked first.
  PressKey(9, Qt::RightButton);  // "0"
  EXPECT_EQ(FirstTen(), Captions(kLetterCaptions));
  EXPECT_EQ(strip_.entry(), "");

  // Other keys take the right button like the left one.
  Press("K", Qt::RightButton);
  Press("A", Qt::MiddleButton);
  EXPECT_EQ(strip_.entry(), "KA");
  EXPECT_EQ(strip_.Key(kEntryKey)->text(), "KA");
  EXPECT_EQ(strip_.Key(kEntryKey)->width(), TextWidth("KA"));
}

TEST_F(KeypadTest, DigitsAppendTheirCaption) {
  Type("K");
  // This click only switches to digits and adds no "A", so the entry goes from "K" to "K9" and
  // then "K90".
  Press("A", Qt::RightButton);
  Press("9");
  Press("0");
  EXPECT_EQ(strip_.entry(), "K90");
}

TEST_F(KeypadTest, ClearEmptiesTheEntry) {
  Type("KAT");
  PressKey(kClearKey);
  EXPECT_EQ(strip_.entry(), "");
  EXPECT_EQ(strip_.Key(kEntryKey)->text(), "");
}

TEST_F(KeypadTest, SendBriefsTheFirstFourCharactersAndEmptiesTheEntry) {
  // "KATLX" is cut to four characters and "EGL" goes out as it is. "EXITS" is briefed as "EXIT"
  // because the exit command is compared with the whole entry, before the cut.
  const struct {
    std::string typed;
    std::string briefed;
  } cases[] = {
      {"KATL", "KATL"}, {"KATLX", "KATL"}, {"EXITS", "EXIT"}, {"EGL", "EGL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Both records are emptied for each case, or the scroll of an earlier one would satisfy the
    // check for waits.
    briefed_.clear();
    timer_.waits.clear();
    Type(c.typed);
    Send();
    EXPECT_EQ(briefed_, std::vector<std::string>{c.briefed});
    EXPECT_FALSE(timer_.waits.empty());  // it scrolled
    EXPECT_EQ(strip_.entry(), "");
    EXPECT_EQ(strip_.Key(kEntryKey)->text(), "");
    EXPECT_TRUE(strip_.isVisible());
  }
  EXPECT_EQ(tessmet_.weather_calls, 0);
}

TEST_F(KeypadTest, SendWithEmptyEntryBriefsTheClosestStation) {
  // This position is in southern England, so EGLL must win over KATL by distance.
  tessmet_.latitude = 51.0;
  tessmet_.longitude = 0.0;
  Send();
  EXPECT_EQ(briefed_, std::vector<std::string>{"EGLL"});
  EXPECT_EQ(tessmet_.weather_calls, 0);
}

TEST_F(KeypadTest, ExitAsTheWholeEntryTakesTheStripBack) {
  Type("EXIT");
  Send();
  // The strip is hidden but not destroyed, and it keeps the main window as its parent, so it can
  // be shown there again.
  EXPECT_TRUE(strip_.isHidden());
  EXPECT_FALSE(strip_.StripVisible());
  EXPECT_EQ(strip_.parentWidget(), &home_);
  EXPECT_EQ(strip_.entry(), "") << "a Send there later briefs";
  EXPECT_TRUE(briefed_.empty());
  EXPECT_TRUE(timer_.waits.empty());
}

TEST_F(KeypadTest, FailedSendTellsWhyAndLeavesTheStripUsable) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string status;
  };
  const Case cases[] = {
      {"no Tessmet", [this] { tessmet_.missing = "Tessmet.so not found"; },
       "Tessmet.so not found"},
      {"no stations", [this] { stations_.entries.clear(); }, kNoWeatherToBrief},
      {"database", [this] { brief_error_ = "cannot read"; }, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case breaks one thing, so all three are repaired first; otherwise the missing Tessmet
    // of the first case would still be in force in the later ones.
    tessmet_.missing.reset();
    brief_error_.reset();
    stations_.entries = {{"KATL", 33.63, -84.43, "Atlanta", "GA", "US"}};
    c.arrange();
    // The entry is empty here, so "Send" takes the closest-station path, which needs the position,
    // the station list and the briefing in turn.
    Send();
    EXPECT_EQ(frontend_.LastStatus(), c.status);
    EXPECT_FALSE(strip_.TickerBusy());
    EXPECT_TRUE(timer_.waits.empty());
    // isVisibleTo asks whether the entry row itself is hidden within the strip, whatever the state
    // of the windows above it.
    EXPECT_TRUE(strip_.Key(kEntryKey)->isVisibleTo(&strip_));
  }
  // Still usable.
  tessmet_.missing.reset();
  brief_error_.reset();
  Type("KATL");
  Send();
  EXPECT_EQ(briefed_.back(), "KATL");
  EXPECT_FALSE(timer_.waits.empty());
}

// Before the first load a typed ID is briefed as the design has it, and the
// status line says why nothing is found.
TEST_F(KeypadTest, ATypedIdWithoutStoredWeatherSaysWhy) {
  stations_.entries.clear();
  // A typed ID needs no closest station, so the briefing is still asked for with the station list
  // empty.
  Type("KATL");
  Send();
  EXPECT_EQ(briefed_.back(), "KATL");
  EXPECT_EQ(frontend_.LastStatus(), kNoWeatherToBrief);
}

TEST_F(KeypadTest, SendDuringAScrollBriefsWhatWasTypedMeanwhile) {
  // The callback runs while the outer Send is still working through its waits. Testing for one
  // exact count makes it type a single time; without that, the waits of the inner scroll would set
  // it off again.
  timer_.on_wait = [this](size_t count) {
    if (count == 3) {
      Type("EGLL");
      Send();
    }
  };
  Type("KATL");
  Send();
  EXPECT_EQ(briefed_, (std::vector<std::string>{"KATL", "EGLL"}));
  EXPECT_EQ(strip_.entry(), "");
  EXPECT_FALSE(strip_.TickerBusy());
  // The running scroll took the newer briefing over: two waiting texts.
  EXPECT_EQ(std::count(timer_.waits.begin(), timer_.waits.end(), 2000), 2);
}

TEST_F(KeypadTest, PressOnTheEntryRowOrTheStripDragsIt) {
  Type("K");  // gives the entry row a width to press on
  const std::vector<QWidget*> handles = {
      strip_.Key(kEntryKey), strip_.BlackArea(), &strip_, strip_.Border(0)};
  for (QWidget* handle : handles) {
    SCOPED_TRACE(handle->objectName().toStdString());
    // Read anew for each handle, because the strip stays where the previous drag left it.
    const QPoint start = strip_.pos();
    const QPoint grip(1, 1);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    const QPointF global = handle->mapToGlobal(QPointF(grip));
    // A move event names no button as its cause; the held left button is given in the separate set
    // of pressed buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip),
                     global + QPointF(20, -30), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    EXPECT_EQ(strip_.pos(), start + QPoint(20, -30));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // Released: the mouse no longer moves it.
    QMouseEvent after(QEvent::MouseMove, QPointF(grip), global, Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // The pointer is back at the place of the press, so a drag still under way would pull the
    // strip back to its start.
    QApplication::sendEvent(handle, &after);
    EXPECT_EQ(strip_.pos(), start + QPoint(20, -30));
  }
  EXPECT_EQ(strip_.entry(), "K");
}

TEST_F(KeypadTest, DragKeepsThePointerInsideTheParent) {
  strip_.move(10, 10);
  QTest::mousePress(strip_.BlackArea(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(5, 5));
  const QPointF global = strip_.BlackArea()->mapToGlobal(QPointF(5, 5));
  // Unlimited, the pointer would be at (17 - 1000, 17 + 5000) in the parent. It is held to (0,
  // 299) instead, and taking off the grip gives (-7, 292), so the strip itself may stick out of
  // the parent.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5),
                   global + QPointF(-1000, 5000), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(strip_.BlackArea(), &move);
  // The grip (7, 7) in the strip stays on the parent's left and bottom edges.
  EXPECT_EQ(strip_.pos(), QPoint(0 - 7, 299 - 7));
  QTest::mouseRelease(strip_.BlackArea(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, 5));
}

TEST_F(KeypadTest, WeatherWindowWithoutSimulatorShowsTheNotice) {
  // The fixture has already shown the strip, so it is hidden first; the check below then proves
  // that the failed call did not bring it up.
  strip_.hide();
  strip_.ParentWindow();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].title, "Notice!");
  EXPECT_EQ(dialogs_.messages[0].text,
            "Flight Simulator is not detected! Please load Flight Simulator "
            "and try again. ");
  EXPECT_TRUE(strip_.isHidden());
  EXPECT_EQ(strip_.SimWindow(), 0u);
}

}  // namespace
}  // namespace vantrel
