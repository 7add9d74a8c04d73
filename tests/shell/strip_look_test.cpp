/*
 * Pins the look of the strip that StripFixture builds: first the places of its boxes, borders and
 * keys with their colours and font, then the pixels really drawn. The first two tests read the
 * widgets as the fixture's constructor leaves them, and the last grabs an image from inside a wait
 * of the fake clock.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPalette>

#include "shell/strip_fixture.h"

namespace vantrel {
namespace {

using testing::StripFixture;

class StripLookTest : public StripFixture {};

TEST_F(StripLookTest, StripIsLaidOutAroundTheBlackArea) {
  EXPECT_EQ(strip_.geometry(), QRect(5, 209, 236, 52));
  // Counted from the strip's own corner: 232 by 48 inside 236 by 52 leaves two pixels on each
  // side, where the borders run.
  EXPECT_EQ(strip_.BlackArea()->geometry(), QRect(2, 2, 232, 48));
  EXPECT_EQ(strip_.ScrollBox()->geometry(), QRect(0, 0, 232, 16));
  // In the order of Border's index: top, right, bottom, left.
  const QRect borders[] = {
      {1, 1, 233, 1}, {235, 0, 1, 52}, {0, 51, 236, 1}, {1, 1, 1, 49}};
  for (int i = 0; i < StripWidget::kBorderCount; ++i) {
    EXPECT_EQ(strip_.Border(i)->geometry(), borders[i]) << i;
    EXPECT_EQ(strip_.Border(i)->palette().color(QPalette::Window),
              QColor(128, 128, 128));
  }
  EXPECT_EQ(strip_.palette().color(QPalette::Window), QColor(224, 224, 224));
  EXPECT_EQ(strip_.BlackArea()->palette().color(QPalette::Window),
            QColor(Qt::black));
}

TEST_F(StripLookTest, KeysStandInTheirRowsWithTheirCaptions) {
  // The steps are 15 pixels but for two of 14, before 104 and 163, hence a table. The last key
  // ends at 178 + 15 = 193, where Clear and Send begin.
  const int lefts[] = {0, 15, 30, 45, 60, 75, 90, 104, 119, 134, 149, 163, 178};
  for (int i = 0; i < 26; ++i) {
    SCOPED_TRACE(i);
    QLabel* key = strip_.Key(i);
    EXPECT_EQ(key->parentWidget(), strip_.BlackArea());
    // N, for example, is i = 13: column 0 of the second row, so left 0 and top 16 + 16 = 32.
    EXPECT_EQ(key->geometry(),
              QRect(lefts[i % 13], 16 + 16 * (i / 13), 15, 16));
    EXPECT_EQ(key->text(), QString(QChar('A' + i)));
  }
  EXPECT_EQ(strip_.Key(kClearKey)->geometry(), QRect(193, 16, 39, 16));
  EXPECT_EQ(strip_.Key(kClearKey)->text(), "Clear");
  EXPECT_EQ(strip_.Key(kSendKey)->geometry(), QRect(193, 32, 39, 16));
  EXPECT_EQ(strip_.Key(kSendKey)->text(), "Send");
  EXPECT_EQ(strip_.Key(kEntryKey)->parentWidget(), strip_.ScrollBox());
  EXPECT_EQ(strip_.Key(kEntryKey)->text(), "");

  for (int i = 0; i < kKeyCount; ++i) {
    const QLabel* key = strip_.Key(i);
    EXPECT_EQ(key->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    EXPECT_EQ(key->palette().color(QPalette::Window), QColor(Qt::black));
    // QFont gives back the family asked for, so this holds even where Arial is not installed.
    EXPECT_EQ(key->font().family(), "Arial");
    EXPECT_DOUBLE_EQ(key->font().pointSizeF(), 9.75);
    EXPECT_TRUE(key->font().bold());
  }
}

TEST_F(StripLookTest, WaitingTextIsDrawnInCyanOnBlack) {
  bool looked = false;
  timer_.on_wait = [this, &looked](size_t count) {
    // The count is the number of waits so far, so only the first one is looked at.
    if (count != 1) return;
    looked = true;
    const QImage image = strip_.grab().toImage();
    bool cyan = false;
    // Where the letters fall depends on the font, so one pure cyan pixel anywhere in the text row
    // is enough.
    for (int x = 2; x < 200 && !cyan; ++x) {
      for (int y = 2; y < 18 && !cyan; ++y) {
        cyan = image.pixelColor(x, y) == QColor(0, 255, 255);
      }
    }
    EXPECT_TRUE(cyan);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(224, 224, 224));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(128, 128, 128));
    // This point lies within the Send key, on its black ground.
    EXPECT_EQ(image.pixelColor(230, 45), QColor(Qt::black));
  };
  Scroll("");
  // Without this, a scroll that never waited would pass with nothing checked.
  EXPECT_TRUE(looked);
}

}  // namespace
}  // namespace vantrel
