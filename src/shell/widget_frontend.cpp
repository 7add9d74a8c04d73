/*
 * Carries status texts, questions and messages from worker threads to the window thread and paces
 * the drawing of the label. Workers change the line under mutex_ and queue at most one drawing
 * call; that call draws, then starts a hold, and whatever changed meanwhile is drawn when the hold
 * ends. Calls on the window thread cut the hold short instead. Questions travel through the same
 * event queue while the worker sleeps on answered_, which an answer or Close() wakes.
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

// Rounded up, so the timer cannot fire before the change is due: 1.2 ms becomes 2 ms.
std::chrono::milliseconds Milliseconds(StatusLine::Clock::duration span) {
  return std::chrono::ceil<std::chrono::milliseconds>(span);
}

}  // namespace

// Shared by the waiting worker and the queued call, since either may finish first once Close() has
// run; guarded by mutex_.
struct WidgetFrontend::Answer {
  bool given = false;
  bool yes = false;
};

WidgetFrontend::WidgetFrontend(QLabel& status, Dialogs& dialogs,
                               MessageLog& log)
    : status_(status), dialogs_(dialogs), log_(log) {
  hold_.setSingleShot(true);
  QObject::connect(&hold_, &QTimer::timeout, [this] { HoldOver(); });
  changes_.setSingleShot(true);
  QObject::connect(&changes_, &QTimer::timeout, [this] {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      // No new text was offered here, so without this mark ShowPending would return without
      // drawing.
      changed_ = true;
    }
    ShowPendingNow();
  });
}

void WidgetFrontend::ShowStatus(std::string_view text,
                                std::string_view detail) {
  bool repeated = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A text that brings a detail is logged even when it repeats the last one.
    repeated = detail.empty() && text == last_text_;
    last_text_ = text;
  }
  // The second pass repeats its text after every row, the tracking its
  // "Weather Engine Active" at every tick: the log takes each once.
  if (!repeated) {
    log_.Add("Status", text, detail, WeightOf(text) == StatusWeight::kJob);
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!line_.Offer(text, detail, Clock::now())) return;
  changed_ = true;
  // During a hold its end draws this change, and a call already queued will read the newest line.
  if (!holding_ && !show_posted_) PostShowPending();
}

void WidgetFrontend::Flush() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (changed_) {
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

bool WidgetFrontend::ShowOnWindowThread(std::function<bool()> show) {
  auto answer = std::make_shared<Answer>();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
  }
  // The caller must not be on the window thread: it would sleep below while the queued call waits
  // for that same thread.
  QMetaObject::invokeMethod(
      &status_,
      [this, answer, show = std::move(show)] {
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          if (closed_) return;
        }
        ShowPendingNow();
        // Run without mutex_, because timers served while a dialog is open take it too.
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
  // An answer given before the close still counts; a wait ended by Close() alone yields false.
  return answer->given && answer->yes;
}

// Called with mutex_ held.
void WidgetFrontend::PostShowPending() {
  show_posted_ = true;
  QMetaObject::invokeMethod(
      &status_, [this] { ShowPending(); }, Qt::QueuedConnection);
}

void WidgetFrontend::ShowPending() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    show_posted_ = false;
    // The drawing keeps the label for its time; the hold's end draws anew.
    if (!changed_ || holding_) return;
    // Cleared before drawing, so a text offered during Draw() marks the line again and is drawn
    // when the hold ends.
    changed_ = false;
    holding_ = true;
  }
  Draw();
  hold_.start(kShortestShowing);
}

void WidgetFrontend::ShowPendingNow() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
  }
  ShowPending();
}

void WidgetFrontend::ExplainLine(std::string_view detail) {
  std::string text;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    text = line_.Explain(detail);
    changed_ = true;
  }
  // The text again, with why.
  if (!detail.empty()) log_.Add("Status", text, detail);
  ShowPendingNow();
}

void WidgetFrontend::WeatherJobAsked() {
  const std::lock_guard<std::mutex> lock(mutex_);
  line_.Answered();
}

void WidgetFrontend::WeatherJobEnded() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    line_.EndRefusal();
    changed_ = true;
  }
  ShowPendingNow();
}

void WidgetFrontend::ShowRefusal(std::string_view text, std::string_view detail,
                                 Clock::duration hold) {
  // Logged past ShowStatus, leaving last_text_ alone: a job repeating its text after the refusal
  // is still recognised as repeating.
  log_.Add("Status", text, detail);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    line_.Refuse(text, detail, Clock::now(), hold);
    changed_ = true;
  }
  ShowPendingNow();
}

void WidgetFrontend::Draw() {
  StatusLine::Entry shown;
  std::optional<Clock::time_point> next;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // One instant serves both questions, so the entry shown and the time of its next change belong
    // together.
    const Clock::time_point now = Clock::now();
    shown = line_.Shown(now);
    next = line_.NextChange(now);
  }
  if (next) {
    // Each drawing restarts or stops this timer, so a time set for an earlier line never lingers.
    changes_.start(Milliseconds(*next - Clock::now()));
  } else {
    changes_.stop();
  }
  const QString tip =
      SetFittedText(status_, ToQString(shown.text), ToQString(shown.detail));
  NoteShown("Status", shown.text);
  if (!tip.isEmpty()) NoteShown("Status tip", tip.toStdString());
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
    // Set under the mutex, so a worker between testing closed_ and falling asleep cannot miss the
    // wake-up.
    closed_ = true;
  }
  answered_.notify_all();
}

}  // namespace vantrel
