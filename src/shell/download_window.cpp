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
// The sizes below are all multiples of 15, so the integer division loses nothing: the window's
// 6585 by 7065 twips become 439 by 471 pixels.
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
constexpr Twips kLinksList{75, 75, 6420, 6105};
constexpr Twips kIntervalBox{90, 6330, 345, 285};
constexpr Twips kIntervalLabel{465, 6360, 2145, 315};
constexpr Twips kGetNow{2535, 6225, 990, 360};
constexpr Twips kDeactivate{3525, 6225, 990, 360};
constexpr Twips kActivate{4515, 6225, 990, 360};
constexpr Twips kClose{5505, 6225, 990, 360};
constexpr Twips kResetTimer{60, 6705, 1500, 285};

// Only the digits reach the interval box; every other typed character,
// Backspace and Enter included, is dropped. Keys that type nothing (the
// arrows, Delete, Tab) keep their usual work.
bool DropsKey(const QKeyEvent& key) {
  // Backspace is recognised by its key code, before its text is looked at.
  if (key.key() == Qt::Key_Backspace) return true;
  const QString text = key.text();
  // Keys without text, such as the arrows, pass here, as does input of several characters at once.
  if (text.size() != 1) return false;
  const QChar c = text.front();
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return false;
  // Tab, Delete (0x7f) and Escape (0x1b) carry a one-character text on some platforms, so they are
  // let through by value. Enter's carriage return is not among them and is dropped, as is a letter
  // such as "a".
  return c != QLatin1Char('\t') && c != QChar(0x7f) && c != QChar(0x1b);
}

}  // namespace

// `state` and `host` are kept as references and must outlive the window. The host must already be
// able to answer CheckInterval(), because the constructor asks for it at its end. The controls are
// children of the window, so Qt deletes them with it.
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

  links_list = new QListWidget(this);
  links_list->setObjectName("List1");
  links_list->setGeometry(ToPixels(kLinksList));
  interval_box = new QLineEdit("30", this);
  interval_box->setObjectName("Text1");
  interval_box->setGeometry(ToPixels(kIntervalBox));
  interval_box->setMaxLength(2);
  // Pasted text gets the same rule as typed text.
  interval_box->setValidator(new QRegularExpressionValidator(
      QRegularExpression("[0-9]{0,2}"), interval_box));
  // The filter lets this window see the box's key and focus events before the box handles them.
  interval_box->installEventFilter(this);
  interval_label = new QLabel("Check Interval (15 - 90)", this);
  interval_label->setObjectName("Label1");
  interval_label->setGeometry(ToPixels(kIntervalLabel));

  const auto button = [this](const char* name, const char* caption,
                             const Twips& where,
                             void (DownloadWindow::*handler)()) {
    auto* made = new QPushButton(caption, this);
    made->setObjectName(name);
    made->setGeometry(ToPixels(where));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them.
    made->setAutoDefault(false);
    connect(made, &QPushButton::clicked, this, handler);
    return made;
  };
  get_now_button =
      button("Command3", "Get Now!", kGetNow, &DownloadWindow::GetNow);
  deactivate_button = button("Command2", "Deactivate", kDeactivate,
                             &DownloadWindow::Deactivate);
  activate_button =
      button("Command1", "Activate", kActivate, &DownloadWindow::Activate);
  // This goes straight to hide() and so passes by closeEvent(), which would stop a running
  // download.
  close_button = button("Command5", "Close", kClose, &QWidget::hide);
  reset_timer_button = button("Command4", "Reset Timer", kResetTimer,
                              &DownloadWindow::ResetTimer);

  // The window's load: the links once, and the interval setting.
  LoadLinks();
  ShowInterval();
}

std::string DownloadWindow::Link(int index) const {
  // QListWidget gives null for a row past the end, which becomes the empty text below.
  const QListWidgetItem* item = index >= 0 ? links_list->item(index) : nullptr;
  return item != nullptr ? item->text().toStdString() : std::string();
}

void DownloadWindow::LoadLinks() {
  if (links_list->count() > 0) return;
  // The call below needs its namespace: inside this class the plain name LoadLinks would find the
  // member and not the free function.
  std::vector<std::string> links;
  // A missing or unreadable file leaves the list empty.
  static_cast<void>(vantrel::LoadLinks(links, program_folder_));
  for (const std::string& link : links) {
    links_list->addItem(QString::fromStdString(link));
  }
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window itself; it is only hidden and can be shown
  // again with its list intact.
  event->ignore();
  hide();
  host_.StopDownload();
}

void DownloadWindow::ShowDownloadRunning(bool running) {
  get_now_button->setEnabled(!running);
  const QString tip = running ? kDownloadRunningTip : QString();
  get_now_button->setToolTip(tip);
  deactivate_button->setToolTip(tip);
}

bool DownloadWindow::event(QEvent* event) {
  // The stored setting replaces whatever the box holds, so digits typed but not yet taken over by
  // Activate() do not survive a switch to another window and back.
  if (event->type() == QEvent::WindowActivate) ShowInterval();
  return QDialog::event(event);
}

bool DownloadWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == interval_box) {
    if (event->type() == QEvent::KeyPress &&
        DropsKey(*static_cast<QKeyEvent*>(event))) {
      // Returning true ends the event here, so neither the box nor the dialog sees the key.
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
      IntervalProblem(interval_box->text().toStdString());
  if (problem) TellIntervalProblem(*problem);
}

void DownloadWindow::TellIntervalProblem(std::string_view problem) {
  checking_interval_ = true;
  QMessageBox::information(
      this, kProgramTitle,
      QString::fromUtf8(problem.data(), static_cast<int>(problem.size())));
  checking_interval_ = false;
  interval_box->setFocus(Qt::OtherFocusReason);
}

void DownloadWindow::ShowInterval() {
  interval_box->setText(QString::number(host_.CheckInterval()));
}

int DownloadWindow::SelectedOrTell() {
  const QListWidgetItem* item = links_list->currentItem();
  // In a QListWidget the current item and the selected item are separate things: an entry can be
  // current without being selected, and that counts as no choice.
  if (item == nullptr || !item->isSelected()) {
    QMessageBox::information(this, kProgramTitle, kNotSelectedText);
    return -1;
  }
  return links_list->row(item);
}

void DownloadWindow::Activate() {
  const int selected = SelectedOrTell();
  if (selected < 0) return;
  int16_t interval = host_.CheckInterval();
  if (const std::optional<std::string_view> problem =
          ActivateSchedule(state_, static_cast<int16_t>(selected),
                           interval_box->text().toStdString(), interval)) {
    TellIntervalProblem(*problem);
    return;
  }
  host_.ShowScheduleOn(true);
  hide();
  host_.SetCheckInterval(interval);
}

// The schedule is switched off before the running download is stopped.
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
  // The link must be set before GetMetar(), which takes the one to fetch from the shared state.
  state_.SelectedLink = static_cast<int16_t>(selected);
  hide();
  host_.GetMetar();
}

}  // namespace vantrel
