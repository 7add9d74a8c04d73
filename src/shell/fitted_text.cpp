#include "shell/fitted_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace vantrel {

namespace {

constexpr double kSmallestPoints = 6.0;
constexpr double kPointStep = 0.25;
constexpr int kMostLines = 2;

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

// Whether `text` word-wrapped into `room` takes at most two lines that fit
// its height.
bool FitsOnTwoLines(const QString& text, const QFont& font, const QRect& room) {
  const QFontMetrics metrics(font);
  const QRect needed = metrics.boundingRect(
      QRect(0, 0, room.width(), metrics.lineSpacing() * (kMostLines + 1)),
      Qt::TextWordWrap, text);
  return needed.width() <= room.width() && needed.height() <= room.height() &&
         needed.height() <
             metrics.lineSpacing() * kMostLines + metrics.height();
}

// The first line of `text` as it wraps in `width`, and the rest cut to
// `width` with "…".
QString CutToTwoLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  first.setLineWidth(width);
  layout.endLayout();
  const int length = first.isValid() ? first.textLength() : 0;
  return text.left(length).trimmed() + "\n" +
         QFontMetrics(font).elidedText(text.mid(length).trimmed(),
                                       Qt::ElideRight, width);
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

FittedLabel::Fitting FittedLabel::Fit() const {
  const QRect room = LabelRoom(*this);
  Fitting fitting{font()};
  if (QFontMetrics(font()).horizontalAdvance(text()) <= room.width()) {
    return fitting;
  }
  fitting.two_lines = true;
  for (double points = font().pointSizeF(); points >= kSmallestPoints;
       points -= kPointStep) {
    fitting.font.setPointSizeF(points);
    if (FitsOnTwoLines(text(), fitting.font, room)) return fitting;
  }
  fitting.whole = false;
  return fitting;
}

void FittedLabel::paintEvent(QPaintEvent* event) {
  const Fitting fitting = Fit();
  if (!fitting.two_lines) {
    QLabel::paintEvent(event);
    return;
  }
  // The frame as the label draws it, then the two lines in the room, drawn
  // as the label draws its own text.
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setFont(fitting.font);
  const QRect room = LabelRoom(*this);
  const QString shown = fitting.whole
                            ? text()
                            : CutToTwoLines(text(), fitting.font, room.width());
  const int flags =
      static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
  style()->drawItemText(&painter, room, flags | Qt::TextWordWrap, palette(),
                        isEnabled(), shown, foregroundRole());
}

QString SetFittedText(QLabel& label, const QString& text,
                      const QString& detail) {
  label.setText(text);
  const auto* fitted = dynamic_cast<const FittedLabel*>(&label);
  QString tip = detail;
  if (fitted != nullptr && !fitted->TextFits()) {
    tip = detail.isEmpty() ? text : text + "\n" + detail;
  }
  label.setToolTip(tip);
  return tip;
}

}  // namespace vantrel
