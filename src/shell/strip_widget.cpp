#include "shell/strip_widget.h"

#include <QPalette>
#include <string>

#include "shell/dialogs.h"
#include "shell/twips.h"

namespace vantrel {

namespace {

constexpr int kKeyTops[] = {240, 480};
constexpr int kKeyLefts[] = {0,    225,  450,  675,  900,  1125, 1350,
                             1560, 1785, 2010, 2235, 2445, 2670};
constexpr int kLettersPerRow = 13;

const QColor kStripGrey(224, 224, 224);
const QColor kBorderGrey(128, 128, 128);
const QColor kCyan(0, 255, 255);

void Paint(QWidget& widget, const QColor& background, const QColor& text) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, text);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

QLabel* MakeKey(QWidget* parent, const QString& name, const QString& caption,
                const QRect& rect, Qt::Alignment alignment) {
  auto* key = new QLabel(caption, parent);
  key->setObjectName(name);
  key->setFont(StatusFont());
  key->setAlignment(alignment);
  key->setGeometry(rect);
  Paint(*key, Qt::black, kCyan);
  return key;
}

}  // namespace

StripWidget::StripWidget(QWidget* parent, Dialogs& dialogs)
    : QWidget(parent), dialogs_(dialogs) {
  setObjectName("Pic");
  setGeometry(TwipsRect(75, 3135, 3570, 1200));
  Paint(*this, kStripGrey, Qt::black);
  BuildControls();
}

void StripWidget::BuildControls() {
  picture2_ = new QWidget(this);
  picture2_->setObjectName("Picture2");
  picture2_->setGeometry(TwipsRect(30, 30, 3480, 720));
  Paint(*picture2_, Qt::black, kCyan);

  scroll_box_ = new QWidget(picture2_);
  scroll_box_->setObjectName("ScrollBox");
  scroll_box_->setGeometry(TwipsRect(0, 0, 3480, 240));
  Paint(*scroll_box_, Qt::black, kCyan);

  for (int i = 0; i < 2 * kLettersPerRow; ++i) {
    const int row = i / kLettersPerRow;
    const int column = i % kLettersPerRow;
    keys_[static_cast<size_t>(i)] = MakeKey(
        picture2_, QString("KeyPad(%1)").arg(i), QString(),
        TwipsRect(kKeyLefts[column], kKeyTops[row], 225, 240), Qt::AlignCenter);
  }
  keys_[kClearKey] = MakeKey(picture2_, "KeyPad(26)", "Clear",
                             TwipsRect(2895, 240, 585, 240), Qt::AlignCenter);
  keys_[kSendKey] = MakeKey(picture2_, "KeyPad(27)", "Send",
                            TwipsRect(2895, 480, 585, 240), Qt::AlignCenter);
  keys_[kEntryKey] =
      MakeKey(scroll_box_, "KeyPad(28)", "Weather for KATL...",
              TwipsRect(0, 0, 1875, 240), Qt::AlignLeft | Qt::AlignVCenter);

  for (int i = 0; i < kBorderCount; ++i) {
    auto* line = new QWidget(this);
    line->setObjectName(QString("Border(%1)").arg(i));
    Paint(*line, kBorderGrey, kBorderGrey);
    borders_[static_cast<size_t>(i)] = line;
  }
}

void StripWidget::SetKeypadCaptions() {
  keys_[kEntryKey]->clear();
  keys_[kEntryKey]->adjustSize();
  for (int i = 0; i < 2 * kLettersPerRow; ++i) {
    keys_[static_cast<size_t>(i)]->setText(QString(QChar('A' + i)));
  }
}

void StripWidget::LayOut() {
  resize(picture2_->width() + 4, picture2_->height() + 4);
  picture2_->move(2, 2);
  const int w = width();
  const int h = height();
  borders_[0]->setGeometry(1, 1, w - 3, 1);
  borders_[1]->setGeometry(w - 1, 0, 1, h);
  borders_[2]->setGeometry(0, h - 1, w, 1);
  borders_[3]->setGeometry(1, 1, 1, h - 3);
}

void StripWidget::ShowInMainWindow() { show(); }

void StripWidget::ParentWindow() {
  // No simulator window can be found yet on this platform: the strip stays
  // where it is, as when the simulator is not running.
  dialogs_.Tell("Notice!",
                "Flight Simulator is not detected! Please load Flight "
                "Simulator and try again. ",
                MessageIcon::kInformation);
}

void StripWidget::ScrollTicker(std::string_view text) {
  // Until the ticker moves the line, the briefing stands on the entry row.
  ticker_busy_ = true;
  keys_[kEntryKey]->setText(ToQString(text));
  keys_[kEntryKey]->adjustSize();
  ticker_busy_ = false;
}

}  // namespace vantrel
