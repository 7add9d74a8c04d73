// The core's Frontend for the weather session's threads, over the main
// window's Status label and dialogs, which live on the window thread.
//
// A status text is handed to the window thread as a queued call. A load
// reports progress after every row; repainting the label that often would
// cost the window thread more than the load, so the label takes a new text
// at most every few milliseconds: the worker is never held back, and the
// last text always reaches the label. A question or a message box blocks
// the worker until the person has answered it on the window thread, where
// it is a modal dialog as before; the texts shown before it are on the label
// first, so the person sees everything in the order the job said it.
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
#include "shell/dialogs.h"

namespace vantrel {

class WidgetFrontend final : public Frontend {
 public:
  using Clock = std::chrono::steady_clock;

  // Made on the window thread.
  WidgetFrontend(QLabel& status, Dialogs& dialogs);

  // On the worker.
  void ShowStatus(std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view text) override;
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;

  // On the worker: the held-back text goes up without waiting for its turn
  // (the last text of a load, before the tracking step replaces it).
  void Flush();

  // On the window thread: a text of the window's own (a command refused
  // while a job runs) goes up at once and stays for `hold` before the
  // job's texts come back.
  void ShowNow(std::string_view text, Clock::duration hold);
  // On the window thread: a held-back text goes up now (a job has ended).
  void ShowPendingNow();
  // On the window thread, when the program ends.
  void Close();

 private:
  struct Answer;  // one question or message the worker waits on

  // Runs `show` on the window thread and waits for it; false when the
  // frontend was closed before it ran or while it waited.
  bool ShowOnWindowThread(std::function<bool()> show);
  void PostShowPending();  // with mutex_ held
  void ShowPending();
  void PutOnLabel(const std::string& text, Clock::duration hold);
  void HoldOver();

  QLabel& status_;
  Dialogs& dialogs_;
  QTimer hold_;  // the label keeps its text this long before the next

  std::mutex mutex_;
  std::condition_variable answered_;
  std::string pending_;
  bool has_pending_ = false;
  bool show_posted_ = false;  // a call to ShowPending is on its way
  bool holding_ = false;      // the label's text has not had its time yet
  bool closed_ = false;
};

}  // namespace vantrel
