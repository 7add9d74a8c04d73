/*
 * Carries texts and questions from the worker to the window thread through queued calls on the
 * label. Status texts overwrite one pending slot, and holding_ and show_posted_ decide when the
 * next is shown, so texts arriving faster than the label takes them are skipped except for the
 * latest. Questions block the caller on answered_ until the dialog returns or Close() is called.
 * The mutex guards the flags and the slot and is released before the label or a dialog is touched.
 */
#include "shell/widget_frontend.h"

#include <QMetaObject>
#include <utility>

#include "program/outside_view.h"
#include "shell/fitted_text.h"

namespace vantrel {

namespace {

// Short enough for a smooth progress text, long enough that repainting costs
// the window thread next to nothing.
constexpr std::chrono::milliseconds kShortestShowing(20);

}  // namespace

// Shared by the waiting worker and the queued call, since after Close() the worker may leave
// before that call has run.
struct WidgetFrontend::Answer {
  bool given = false;
  bool yes = false;
};

WidgetFrontend::WidgetFrontend(QLabel& status, Dialogs& dialogs)
    : status_(status), dialogs_(dialogs) {
  hold_.setSingleShot(true);
  QObject::connect(&hold_, &QTimer::timeout, [this] { HoldOver(); });
}

void WidgetFrontend::ShowStatus(std::string_view text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  pending_.assign(text);
  has_pending_ = true;
  // During a hold nothing is posted, because HoldOver() shows the slot; with a call already under
  // way, that call takes the newest text.
  if (!holding_ && !show_posted_) PostShowPending();
}

void WidgetFrontend::Flush() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (has_pending_) {
    // Without this, the queued ShowPending() would find the hold still on and leave the text
    // waiting.
    holding_ = false;
    if (!show_posted_) PostShowPending();
  }
}

bool WidgetFrontend::AskYesNo(std::string_view title, std::string_view text) {
  return ShowOnWindowThread(
      [this, title = std::string(title), text = std::string(text)] {
        return dialogs_.AskYesNo(title, text);
      });
}

void WidgetFrontend::Tell(std::string_view title, std::string_view text,
                          MessageIcon icon) {
  ShowOnWindowThread(
      [this, title = std::string(title), text = std::string(text), icon] {
        dialogs_.Tell(title, text, icon);
        return true;
      });
}

// Must not be called on the window thread: the wait would block the very loop that has to run the
// queued call.
bool WidgetFrontend::ShowOnWindowThread(std::function<bool()> show) {
  auto answer = std::make_shared<Answer>();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
  }
  QMetaObject::invokeMethod(
      &status_,
      [this, answer, show = std::move(show)] {
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          // The program may have closed while this call stood in the queue; the worker has then
          // been released already.
          if (closed_) return;
        }
        ShowPendingNow();
        const bool yes = show();
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          answer->given = true;
          answer->yes = yes;
        }
        answered_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(mutex_);
  // As long as the person takes: Close() ends the wait when the program
  // ends.
  answered_.wait(lock, [&] { return answer->given || closed_; });
  return answer->given && answer->yes;
}

// Called with mutex_ held.
void WidgetFrontend::PostShowPending() {
  show_posted_ = true;
  QMetaObject::invokeMethod(
      &status_, [this] { ShowPending(); }, Qt::QueuedConnection);
}

void WidgetFrontend::ShowPending() {
  std::string text;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Cleared even when nothing is shown, or no later text could post a call again.
    show_posted_ = false;
    // A held text keeps the label; the hold's end puts this one up.
    if (!has_pending_ || holding_) return;
    text = std::move(pending_);
    pending_.clear();
    has_pending_ = false;
    holding_ = true;
  }
  PutOnLabel(text, kShortestShowing);
}

void WidgetFrontend::ShowPendingNow() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
  }
  ShowPending();
}

void WidgetFrontend::ShowNow(std::string_view text, Clock::duration hold) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
  }
  PutOnLabel(std::string(text), hold);
}

void WidgetFrontend::PutOnLabel(const std::string& text, Clock::duration hold) {
  SetFittedText(status_, ToQString(text));
  NoteShown("Status", text);
  // Starting a running timer restarts it, so the hold counts from the latest text.
  hold_.start(std::chrono::duration_cast<std::chrono::milliseconds>(hold));
}

void WidgetFrontend::HoldOver() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
  }
  ShowPending();
}

void WidgetFrontend::Close() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that a worker between its test and its sleep cannot miss the wake-up.
    closed_ = true;
  }
  answered_.notify_all();
}

}  // namespace vantrel
