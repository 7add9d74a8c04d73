/*
 * Builds a small fixed-size dialog whose two captions start hidden and appear according to the
 * custom weather flags. A timer started in the constructor closes it, and closing also frees it.
 */
#include "shell/wx_notice.h"

#include "shell/window_look.h"

namespace vantrel {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption,
                  const QRect& rect) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  QFont font("MS Sans Serif");
  font.setPointSizeF(9.75);
  font.setBold(true);
  label->setFont(font);
  label->setGeometry(rect);
  // Hidden explicitly, the label stays hidden when its parent is shown; otherwise showing the
  // notice would show both captions.
  label->hide();
  return label;
}

}  // namespace

WXNotice::WXNotice(const CustomWeather& custom)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      wind_label_(MakeLabel(this, "Label1", "Custom Wind File in Use",
                            TwipsRect(1365, 240, 2925, 570))),
      temperature_label_(MakeLabel(this, "Label2",
                                   "Custom Temperature File in Use.",
                                   TwipsRect(975, 525, 3690, 570))) {
  setObjectName("WXNotice");
  setWindowTitle("Custom Weather");
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(Pixels(5430), Pixels(1560));
  if (custom.CustomWindInUse) wind_label_->show();
  if (custom.CustomTempInUse) temperature_label_->show();
  // Centring uses the window's own size, so it comes after setFixedSize, which gives 362 by 104
  // pixels (5430 / 15 and 1560 / 15).
  CentreOnScreen(*this);
  close_timer_.setSingleShot(true);
  connect(&close_timer_, &QTimer::timeout, this, &QWidget::close);
  close_timer_.start(kShowMilliseconds);
}

WXNotice* ShowWXNotice(const CustomWeather& custom) {
  auto* notice = new WXNotice(custom);
  notice->show();
  // The pointer is good only until the notice closes.
  return notice;
}

}  // namespace vantrel
