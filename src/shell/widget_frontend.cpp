#include "shell/widget_frontend.h"

#include <QCoreApplication>

#include "shell/outside_view.h"

namespace vantrel {

namespace {

// Short enough for a smooth progress text and a window that answers at once,
// long enough that repainting costs the load next to nothing.
constexpr auto kServeInterval = std::chrono::milliseconds(20);

}  // namespace

WidgetFrontend::WidgetFrontend(QLabel& status, Dialogs& dialogs)
    : status_(status), dialogs_(dialogs), last_served_(Clock::now()) {
  flush_timer_.setSingleShot(true);
  flush_timer_.setInterval(0);
  QObject::connect(&flush_timer_, &QTimer::timeout, [this] { Flush(); });
}

void WidgetFrontend::ShowStatus(std::string_view text) {
  pending_.assign(text);
  has_pending_ = true;
  if (Clock::now() - last_served_ >= kServeInterval) {
    Flush();
  } else if (!flush_timer_.isActive()) {
    flush_timer_.start();
  }
}

bool WidgetFrontend::AskYesNo(std::string_view title, std::string_view text) {
  Flush();
  return dialogs_.AskYesNo(title, text);
}

void WidgetFrontend::Tell(std::string_view title, std::string_view text,
                          MessageIcon icon) {
  Flush();
  dialogs_.Tell(title, text, icon);
}

void WidgetFrontend::ServePendingEvents() {
  const Clock::time_point now = Clock::now();
  if (now - last_served_ < kServeInterval) return;
  if (now - last_served_ > longest_gap_) {
    longest_gap_ = now - last_served_;
    longest_gap_status_ = status_at_last_serve_;
  }
  Flush();
  status_at_last_serve_ = status_.text().toStdString();
  QCoreApplication::processEvents();
  last_served_ = Clock::now();
}

void WidgetFrontend::Flush() {
  if (!has_pending_) return;
  has_pending_ = false;
  status_.setText(ToQString(pending_));
  NoteShown("Status", pending_);
}

void WidgetFrontend::ResetGapMeasure() {
  last_served_ = Clock::now();
  longest_gap_ = {};
}

}  // namespace vantrel
