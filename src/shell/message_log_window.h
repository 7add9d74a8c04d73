// The small window a click on the status line opens: the last entries of
// the message log, oldest first, each with its time and its detail, so that
// a reason that has left the line can be read whole.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>

#include "core/message_log.h"

namespace vantrel {

class MessageLogWindow final : public QDialog {
 public:
  static constexpr size_t kEntriesShown = 200;

  MessageLogWindow(QWidget* parent, const MessageLog& log);

  // Reads the entries anew and scrolls to the newest.
  void Refresh();

  const QPlainTextEdit& entries() const { return *entries_; }

 private:
  const MessageLog& log_;
  QPlainTextEdit* entries_;
};

}  // namespace vantrel
