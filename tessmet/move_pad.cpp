/*
 * Turns key presses into relative moves, emitted through Moved; the pad itself holds no position.
 * Keys arrive only while it has the focus, and painting picks its colour and help text by that
 * same state.
 */
#include "move_pad.h"

#include <QKeyEvent>
#include <QPainter>

namespace vantrel::standin {

namespace {

// One press moves about 0.6 nautical miles; with Shift ten times as far.
constexpr double kStepDegrees = 0.01;
constexpr double kStepFeet = 500;

}  // namespace

MovePad::MovePad(QWidget* parent) : QFrame(parent) {
  // Takes focus by Tab as well as by click; a plain QFrame accepts neither and would get no keys.
  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setMinimumSize(220, 120);
}

void MovePad::keyPressEvent(QKeyEvent* event) {
  // Scales degrees and feet alike: Shift+Up gives 0.1 degrees, Shift+PageDown -5000 feet.
  const double scale = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
  const double step = kStepDegrees * scale;
  switch (event->key()) {
    case Qt::Key_Up:
      emit Moved(step, 0, 0);
      break;
    case Qt::Key_Down:
      emit Moved(-step, 0, 0);
      break;
    case Qt::Key_Left:
      emit Moved(0, -step, 0);
      break;
    case Qt::Key_Right:
      emit Moved(0, step, 0);
      break;
    case Qt::Key_PageUp:
      emit Moved(0, 0, kStepFeet * scale);
      break;
    case Qt::Key_PageDown:
      emit Moved(0, 0, -kStepFeet * scale);
      break;
    default:
      // The base class ignores the key, so it goes on to the parent widget; returning skips
      // accept().
      QFrame::keyPressEvent(event);
      return;
  }
  event->accept();
}

void MovePad::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  QFrame::mousePressEvent(event);
}

void MovePad::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect area = contentsRect().adjusted(8, 8, -8, -8);
  // QWidget repaints on focus changes once a focus policy is set, so no update() is needed.
  painter.setPen(hasFocus() ? palette().highlight().color()
                            : palette().mid().color());
  const QPoint centre = area.center();
  // A small aircraft seen from above, nose north.
  painter.drawLine(centre + QPoint(0, -14), centre + QPoint(0, 14));
  // Y grows downwards: the wings at -2 lie ahead of the tailplane at 12.
  painter.drawLine(centre + QPoint(-16, -2), centre + QPoint(16, -2));
  painter.drawLine(centre + QPoint(-6, 12), centre + QPoint(6, 12));
  painter.setPen(palette().text().color());
  const QString help = hasFocus()
                           ? tr("Arrows: move   PgUp/PgDn: climb/descend\n"
                                "Shift: ten times as far")
                           : tr("Click here, then fly with the arrow keys");
  painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom, help);
}

}  // namespace vantrel::standin
