// Captions and status texts that fit their places. The windows were drawn
// with fonts this platform may not have, and the faces that stand in for
// them are often wider: a caption is measured in the room its control gives
// it, the font is made as small as it must be for every caption to show
// whole, and a status text too long for its line ends in "…" with the whole
// text in the line's tool tip.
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

// A one-line label that paints as much of its text as fits, ending in "…";
// text() stays whole.
class FittedLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  // Whether the whole text shows.
  bool TextFits() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Puts `text` on the label; on a FittedLabel that cannot show it whole, the
// whole text becomes its tool tip (and goes again with the next text that
// fits; a tool tip set for another reason is left alone).
void SetFittedText(QLabel& label, const QString& text);

}  // namespace vantrel
