// The core's Frontend for the weather session's threads, over the main
// window's Status label and dialogs, which live on the window thread.
//
// Every status text goes into the message log and is offered to the status
// line's rules (program/status_line.h) as the job says it, on the job's
// thread; the label then draws what those rules show. A load reports
// progress after every row; repainting the label that often would cost the
// window thread more than the load, so the label is drawn at most every few
// milliseconds: the worker is never held back, and the last text always
// reaches the label. A question or a message box blocks the worker until the
// person has answered it on the window thread, where it is a modal dialog as
// before; the line is drawn first, so the person sees everything in the
// order the job said it.
//
// Close() ends the conversation when the program ends: a job waiting for an
// answer gets No at once, and later questions and messages are not shown.
#pragma once

#include <QLabel>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/frontend.h"
#include "core/message_log.h"
#include "program/status_line.h"
#include "shell/dialogs.h"

namespace vantrel {

class WidgetFrontend final : public Frontend {
 public:
  using Clock = StatusLine::Clock;

  // Made on the window thread.
  WidgetFrontend(QLabel& status, Dialogs& dialogs, MessageLog& log);

  // On any thread: a text, and one with its technical detail (the tool tip
  // while the text shows).
  void ShowStatus(std::string_view text) override { ShowStatus(text, {}); }
  void ShowStatus(std::string_view text, std::string_view detail);
  // On the worker.
  bool AskYesNo(std::string_view title, std::string_view text) override;
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;

  // On the worker: the line is drawn without waiting for its turn (the last
  // text of a load, before the tracking step's).
  void Flush();

  // On the window thread: a command refused while a job runs shows at once
  // for `hold`, then the job's text comes back.
  void ShowRefusal(std::string_view text, std::string_view detail,
                   Clock::duration hold);
  // On the window thread: the line is drawn now (a job has ended).
  void ShowPendingNow();
  // On the window thread: the detail of the text on the line, told after
  // it; it goes with that text.
  void ExplainLine(std::string_view detail);
  // On the window thread: a load or a download is asked for, which answers
  // a failure on the line.
  void WeatherJobAsked();
  // On the window thread: a load or download has ended, and with it a
  // refusal of the commands it held back; the line is drawn now.
  void WeatherJobEnded();
  // On the window thread, when the program ends.
  void Close();

  MessageLog& log() { return log_; }

 private:
  struct Answer;  // one question or message the worker waits on

  // Runs `show` on the window thread and waits for it; false when the
  // frontend was closed before it ran or while it waited.
  bool ShowOnWindowThread(std::function<bool()> show);
  void PostShowPending();  // with mutex_ held
  void ShowPending();
  void Draw();
  void HoldOver();

  QLabel& status_;
  Dialogs& dialogs_;
  MessageLog& log_;
  QTimer hold_;     // the label keeps its drawing this long before the next
  QTimer changes_;  // the line changes by itself (a refusal ends)

  std::mutex mutex_;
  std::condition_variable answered_;
  StatusLine line_;
  std::string last_text_;     // the last text offered
  bool changed_ = false;      // the line has changed since it was drawn
  bool show_posted_ = false;  // a call to ShowPending is on its way
  bool holding_ = false;      // the label's drawing has not had its time yet
  bool closed_ = false;
};

}  // namespace vantrel
