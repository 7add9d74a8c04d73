// The windows are designed in twips; the screen counts pixels, 15 twips each.
#pragma once

#include <QFont>
#include <QRect>

namespace vantrel {

inline constexpr int kTwipsPerPixel = 15;

constexpr int Pixels(int twips) { return twips / kTwipsPerPixel; }

inline QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

// Arial 9.75 point bold: the text of the strip and of the status lines. Asked
// by name; on Linux a metric-compatible face (Liberation Sans) stands in.
inline QFont StatusFont() {
  QFont font("Arial");
  font.setPointSizeF(9.75);
  font.setBold(true);
  return font;
}

}  // namespace vantrel
