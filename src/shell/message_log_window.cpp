/*
 * Shows the tail of the message log as read-only text; the constructor leaves the view empty, and
 * each Refresh() replaces its whole text with what the log then returns.
 */
#include "shell/message_log_window.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "shell/dialogs.h"

namespace vantrel {

// Only a reference to the log is kept, so the log must outlive this window.
MessageLogWindow::MessageLogWindow(QWidget* parent, const MessageLog& log)
    : QDialog(parent), log_(log), entries_(new QPlainTextEdit(this)) {
  setObjectName("MessageLog");
  setWindowTitle(QString(kProgramTitle) + " messages");
  entries_->setObjectName("Entries");
  entries_->setReadOnly(true);
  entries_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  auto* where = new QLabel("The last " + QString::number(kEntriesShown) +
                               " messages; all of them in " +
                               QString::fromStdString(log_.file().string()),
                           this);
  where->setWordWrap(true);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role, so its click arrives as rejected().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(where);
  layout->addWidget(entries_);
  layout->addWidget(buttons);
  resize(560, 300);
}

void MessageLogWindow::Refresh() {
  QString text;
  for (const std::string& line : log_.Last(kEntriesShown)) {
    // The fields of a line, which the file separates by tabs.
    text += ToQString(line).replace('\t', "  ") + "\n";
  }
  entries_->setPlainText(text);
  // This must follow setPlainText(), which returns the view to the top and changes the scroll
  // range.
  entries_->verticalScrollBar()->setValue(
      entries_->verticalScrollBar()->maximum());
}

}  // namespace vantrel
