// The part of the stand-in simulator's window that flies the aircraft: while
// it has the keyboard focus, the arrow keys move north, south, west and east
// and Page Up and Page Down climb and descend.
#pragma once

#include <QFrame>

namespace vantrel::standin {

class MovePad : public QFrame {
  Q_OBJECT

 public:
  explicit MovePad(QWidget* parent = nullptr);

 signals:
  // Degrees north and east, feet up.
  void Moved(double north, double east, double up);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantrel::standin
