#include "shell/download_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <optional>
#include <utility>

#include "download/link_list.h"

namespace vantrel {

namespace {

constexpr const char* kProgramTitle = "Vantrel";
constexpr const char* kNotSelectedText =
    "METAR file not selected in list. Make sure a valid link is selected.";
constexpr const char* kDownloadRunningTip =
    "A download is running; \"Deactivate\" or closing this window stops it.";
constexpr int kTwipsPerPixel = 15;

// A rectangle of the window's design, in twips.
struct Twips {
  int left, top, width, height;
};

QRect ToPixels(const Twips& twips) {
  return QRect(twips.left / kTwipsPerPixel, twips.top / kTwipsPerPixel,
               twips.width / kTwipsPerPixel, twips.height / kTwipsPerPixel);
}

constexpr Twips kWindowSize{0, 0, 6585, 7065};
constexpr Twips kList1{75, 75, 6420, 6105};
constexpr Twips kText1{90, 6330, 345, 285};
constexpr Twips kLabel1{465, 6360, 2145, 315};
constexpr Twips kCommand3{2535, 6225, 990, 360};
constexpr Twips kCommand2{3525, 6225, 990, 360};
constexpr Twips kCommand1{4515, 6225, 990, 360};
constexpr Twips kCommand5{5505, 6225, 990, 360};
constexpr Twips kCommand4{60, 6705, 1500, 285};

// Only the digits reach the interval box; every other typed character,
// Backspace and Enter included, is dropped. Keys that type nothing (the
// arrows, Delete, Tab) keep their usual work.
bool DropsKey(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Backspace) return true;
  const QString text = key.text();
  if (text.size() != 1) return false;
  const QChar c = text.front();
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return false;
  return c != QLatin1Char('\t') && c != QChar(0x7f) && c != QChar(0x1b);
}

}  // namespace

DownloadWindow::DownloadWindow(DownloadState& state,
                               std::filesystem::path program_folder,
                               DownloadHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      state_(state),
      program_folder_(std::move(program_folder)),
      host_(host) {
  setWindowTitle("Auto Metar Download");
  setFixedSize(ToPixels(kWindowSize).size());

  List1 = new QListWidget(this);
  List1->setGeometry(ToPixels(kList1));
  Text1 = new QLineEdit("30", this);
  Text1->setGeometry(ToPixels(kText1));
  Text1->setMaxLength(2);
  // Pasted text gets the same rule as typed text.
  Text1->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), Text1));
  Text1->installEventFilter(this);
  Label1 = new QLabel("Check Interval (15 - 90)", this);
  Label1->setGeometry(ToPixels(kLabel1));

  const auto button = [this](const char* caption, const Twips& where,
                             void (DownloadWindow::*handler)()) {
    auto* made = new QPushButton(caption, this);
    made->setGeometry(ToPixels(where));
    made->setAutoDefault(false);
    connect(made, &QPushButton::clicked, this, handler);
    return made;
  };
  Command3 = button("Get Now!", kCommand3, &DownloadWindow::GetNow);
  Command2 = button("Deactivate", kCommand2, &DownloadWindow::Deactivate);
  Command1 = button("Activate", kCommand1, &DownloadWindow::Activate);
  Command5 = button("Close", kCommand5, &QWidget::hide);
  Command4 = button("Reset Timer", kCommand4, &DownloadWindow::ResetTimer);

  // The window's load: the links once, and the interval setting.
  LoadLinks();
  ShowInterval();
}

std::string DownloadWindow::Link(int index) const {
  const QListWidgetItem* item = index >= 0 ? List1->item(index) : nullptr;
  return item != nullptr ? item->text().toStdString() : std::string();
}

void DownloadWindow::LoadLinks() {
  if (List1->count() > 0) return;
  std::vector<std::string> links;
  vantrel::LoadLinks(links, program_folder_);
  for (const std::string& link : links) {
    List1->addItem(QString::fromStdString(link));
  }
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
  host_.StopDownload();
}

void DownloadWindow::ShowDownloadRunning(bool running) {
  Command3->setEnabled(!running);
  const QString tip = running ? kDownloadRunningTip : QString();
  Command3->setToolTip(tip);
  Command2->setToolTip(tip);
}

bool DownloadWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) ShowInterval();
  return QDialog::event(event);
}

bool DownloadWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1) {
    if (event->type() == QEvent::KeyPress &&
        DropsKey(*static_cast<QKeyEvent*>(event))) {
      return true;
    }
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Another window taking the focus (the message box among them) is not
      // the user leaving the box.
      if (reason != Qt::ActiveWindowFocusReason &&
          reason != Qt::PopupFocusReason) {
        CheckInterval();
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void DownloadWindow::CheckInterval() {
  if (checking_interval_) return;
  const std::optional<std::string_view> problem =
      IntervalProblem(Text1->text().toStdString());
  if (!problem) return;
  checking_interval_ = true;
  QMessageBox::information(
      this, kProgramTitle,
      QString::fromUtf8(problem->data(), static_cast<int>(problem->size())));
  checking_interval_ = false;
  Text1->setFocus(Qt::OtherFocusReason);
}

void DownloadWindow::ShowInterval() {
  Text1->setText(QString::number(host_.CheckInterval()));
}

int DownloadWindow::SelectedOrTell() {
  const QListWidgetItem* item = List1->currentItem();
  if (item == nullptr || !item->isSelected()) {
    QMessageBox::information(this, kProgramTitle, kNotSelectedText);
    return -1;
  }
  return List1->row(item);
}

void DownloadWindow::Activate() {
  const int selected = SelectedOrTell();
  if (selected < 0) return;
  host_.ShowScheduleOn(true);
  hide();
  int16_t interval = host_.CheckInterval();
  ActivateSchedule(state_, static_cast<int16_t>(selected),
                   Text1->text().toStdString(), interval);
  host_.SetCheckInterval(interval);
}

void DownloadWindow::Deactivate() {
  hide();
  host_.ShowScheduleOn(false);
  DeactivateSchedule(state_);
  host_.StopDownload();
}

void DownloadWindow::ResetTimer() { ResetMinuteCounter(state_); }

void DownloadWindow::GetNow() {
  const int selected = SelectedOrTell();
  if (selected < 0) return;
  state_.SelectedLink = static_cast<int16_t>(selected);
  hide();
  host_.GetMetar();
}

}  // namespace vantrel
