#include "voice_window/voice_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstdio>
#include <utility>

#include "voice/voice_test.h"

namespace vantrel::voice {
namespace {

const QString kTitle = QStringLiteral("Voice Test");

// The window's layout is designed in twips, 15 to a pixel.
QRect FromTwips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The notice was laid out for a smaller system font than most desktops use:
// shrink the label's font until the whole text fits its rectangle.
void FitTextToLabel(QLabel* label) {
  QFont font = label->font();
  const QRect area(QPoint(0, 0), label->size());
  for (qreal size = font.pointSizeF(); size > 5; size -= 0.5) {
    font.setPointSizeF(size);
    const QRect needed =
        QFontMetrics(font).boundingRect(area, Qt::TextWordWrap, label->text());
    if (needed.width() <= area.width() && needed.height() <= area.height()) {
      break;
    }
  }
  label->setFont(font);
}

}  // namespace

VoiceWindow::VoiceWindow(std::filesystem::path program_folder,
                         AudioSinkFactory make_sink, Tell tell)
    : program_folder_(std::move(program_folder)),
      make_sink_(std::move(make_sink)),
      tell_(std::move(tell)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kTitle);
  // A fixed border with a close button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(FromTwips(0, 0, 6540, 1905).size());

  auto* label = new QLabel(
      QStringLiteral(
          "Make sure Flight Simulator is not active during this test. If you "
          "have problems, make sure the volume of your speakers are turned "
          "up. Also, try running Talkset.exe in the Corvane 99 folder, then "
          "reboot before trying this test again."),
      this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(FromTwips(135, 75, 6360, 630));
  FitTextToLabel(label);

  auto* button = new QPushButton(QStringLiteral("Click Here to Test"), this);
  button->setObjectName(QStringLiteral("Command1"));
  button->setGeometry(FromTwips(2100, 885, 2430, 495));
  connect(button, &QPushButton::clicked, this, [this] { RunTest(); });

  if (const QScreen* screen = this->screen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

VoiceWindow::~VoiceWindow() { EndVoiceTest(&agent_); }

void VoiceWindow::RunTest() {
  const SpeechStatus status =
      RunVoiceTest(&agent_, program_folder_, make_sink_);
  if (status.ok()) return;
  // The reason and what to do about it in the message's own text, where a
  // user who started the program from the menu reads it; the reason alone
  // in its details and on standard error for a terminal.
  std::fprintf(stderr, "voice: %s\n", status.reason().c_str());
  tell_(this, kTitle, QString::fromStdString(VoiceTestMessage(status)),
        QString::fromStdString(status.reason()));
}

void VoiceWindow::TellWithMessageBox(QWidget* parent, const QString& title,
                                     const QString& text,
                                     const QString& details) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
  box.setDetailedText(details);
  box.exec();
}

void VoiceWindow::closeEvent(QCloseEvent* event) {
  EndVoiceTest(&agent_);
  event->accept();
}

}  // namespace vantrel::voice
