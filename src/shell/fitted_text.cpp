/*
 * Captions are measured against the space their controls leave for text, and the window's font or
 * the painted text is reduced until it fits. FitCaptions works on the font: it shrinks it step by
 * step and has CaptionFits test the controls, with CaptionRoom supplying the space. FittedLabel
 * and SetFittedText work on a single label, which keeps its font and cuts the text with an
 * ellipsis when painting. LabelRoom serves both ways, so measuring and painting agree on a label's
 * space.
 */
#include "shell/fitted_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace vantrel {

namespace {

constexpr double kSmallestPoints = 6.0;
constexpr double kPointStep = 0.25;
// The tool tip this unit gave a label: the text too long for it.
constexpr const char* kWholeTextTip = "vantrelWholeTextTip";

// The style computes a button's contents from an option like the one used for drawing, so state,
// text and icon are copied from the live button.
QStyleOptionButton ButtonOption(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  return option;
}

// Where a label lays its text out: inside its frame and margin, and, with a
// frame but no indent of its own, half an "x" in from the side the text
// stands on.
QRect LabelRoom(const QLabel& label) {
  const int margin = label.margin();
  QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  int indent = label.indent();
  // A negative indent means none was set. With a frame, no margin and an "x" 8 pixels wide, the
  // indent becomes 4, and left-aligned text loses 4 pixels on its left side. A margin wider than
  // half an "x" makes the result negative, and nothing more is taken off.
  if (indent < 0 && label.frameWidth() > 0) {
    indent =
        label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
  }
  if (indent > 0) {
    const Qt::Alignment align = label.alignment();
    if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (align & Qt::AlignRight) room.setRight(room.right() - indent);
    if (align & Qt::AlignTop) room.setTop(room.top() + indent);
    if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  return room;
}

}  // namespace

QString CaptionOf(const QWidget& control) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
    return button->text();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    return label->text();
  }
  return QString();
}

QSize CaptionRoom(const QWidget& control) {
  const QStyle* style = control.style();
  if (const auto* check = qobject_cast<const QCheckBox*>(&control)) {
    const QStyleOptionButton option = ButtonOption(*check);
    return style->subElementRect(QStyle::SE_CheckBoxContents, &option, check)
        .size();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    const QStyleOptionButton option = ButtonOption(*button);
    return style->subElementRect(QStyle::SE_PushButtonContents, &option, button)
        .size();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    return LabelRoom(*label).size();
  }
  return control.size();
}

bool CaptionFits(const QWidget& control) {
  const QFontMetrics metrics(control.font());
  const QSize room = CaptionRoom(control);
  return metrics.horizontalAdvance(CaptionOf(control)) <= room.width() &&
         metrics.height() <= room.height();
}

void FitCaptions(QWidget& window, const std::vector<QWidget*>& controls) {
  QFont font = window.font();
  // A 9-point font is tried at 9, 8.75, 8.5 and so on down to 6, and if nothing fits the last size
  // tried stays. A font set in pixels reports -1 points, so the loop does not run and the font is
  // left as it was.
  for (double points = font.pointSizeF(); points >= kSmallestPoints;
       points -= kPointStep) {
    font.setPointSizeF(points);
    // The font has to be set before measuring, since the controls are measured with the font they
    // inherit from the window.
    window.setFont(font);
    bool all_fit = true;
    for (const QWidget* control : controls) {
      if (!CaptionFits(*control)) {
        all_fit = false;
        break;
      }
    }
    if (all_fit) return;
  }
}

bool FittedLabel::TextFits() const {
  return QFontMetrics(font()).horizontalAdvance(text()) <=
         LabelRoom(*this).width();
}

void FittedLabel::paintEvent(QPaintEvent* event) {
  if (TextFits()) {
    QLabel::paintEvent(event);
    return;
  }
  // The frame as the label draws it, then the text cut to the room, drawn
  // as the label draws its own.
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect room = LabelRoom(*this);
  const QString shown =
      QFontMetrics(font()).elidedText(text(), Qt::ElideRight, room.width());
  // visualAlignment swaps left and right for right-to-left layouts.
  const int flags =
      static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
  style()->drawItemText(&painter, room, flags, palette(), isEnabled(), shown,
                        foregroundRole());
}

void SetFittedText(QLabel& label, const QString& text) {
  label.setText(text);
  // FittedLabel has no Q_OBJECT macro, so qobject_cast could not tell it from a plain QLabel.
  const auto* fitted = dynamic_cast<const FittedLabel*>(&label);
  if (fitted == nullptr) return;
  if (!fitted->TextFits()) {
    label.setToolTip(text);
    // The property remembers which tip was set here. If other code has since put its own tip on
    // the label, the two differ and the branch below leaves that tip alone.
    label.setProperty(kWholeTextTip, text);
  } else if (label.toolTip() == label.property(kWholeTextTip).toString()) {
    label.setToolTip(QString());
    label.setProperty(kWholeTextTip, QString());
  }
}

}  // namespace vantrel
