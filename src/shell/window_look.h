// What the windows share of their look: positions and sizes designed in
// twips (the screen counts pixels, 15 twips each), the status font, the
// colours, and a window centred by the program itself (without a window
// manager nobody else would).
#pragma once

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QWidget>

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

inline const QColor kCyan(0, 255, 255);

// A filled background and a text colour.
inline void Paint(QWidget& widget, const QColor& background,
                  const QColor& text) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

inline void CentreOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  window.move(screen->availableGeometry().center() - window.rect().center());
}

}  // namespace vantrel
