// Captions and status texts that fit their places. The windows were drawn
// with fonts this platform may not have, and the faces that stand in for
// them are often wider: a caption is measured in the room its control gives
// it, and the font is made as small as it must be for every caption to show
// whole. A status text too long for its line goes on two lines of the same
// room in a font as small as it must be (6 points at the least); one still
// too long ends in "…", with the whole text in the line's tool tip.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <vector>

namespace vantrel {

// The caption of a button, a check box or a label; empty for anything else.
QString CaptionOf(const QWidget& control);

// The room the control's caption has, in pixels, as its style lays it out
// (inside a button's frame, beside a check box's box, inside a label's
// frame and margins).
QSize CaptionRoom(const QWidget& control);

// Whether the caption, in the control's own font, fits its room.
bool CaptionFits(const QWidget& control);

// Makes the font of `window`, which the controls inherit, the largest size
// not above its own, in quarter points, at which every control's caption
// fits; 6 points at the least.
void FitCaptions(QWidget& window, const std::vector<QWidget*>& controls);

// A status line: its text on one line in its own font, or on two in the
// largest smaller font at which it shows whole, or else as much of it as the
// two lines in the smallest font hold, ending in "…"; text() stays whole.
class FittedLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  // Whether the whole text shows.
  bool TextFits() const { return Fit().whole; }
  // The font the text is painted in.
  QFont ShownFont() const { return Fit().font; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Fitting {
    QFont font;
    bool two_lines = false;
    bool whole = true;
  };
  Fitting Fit() const;
};

// Puts `text` on the label with its tool tip, and returns the tip: the
// detail behind the text, and before it the whole text when the label
// cannot show it whole, so that the tip always belongs to the text shown.
QString SetFittedText(QLabel& label, const QString& text,
                      const QString& detail = QString());

}  // namespace vantrel
