// The core's Frontend over the main window: the Status label, the dialogs
// and the window's event loop.
//
// A load reports progress after every row; repainting the label that often
// would slow the load down many times over, so texts reach the label and
// pending events run at most every few milliseconds. The load itself is
// never held back, and the last text always reaches the label.
#pragma once

#include <QLabel>
#include <QTimer>
#include <chrono>
#include <string>

#include "core/frontend.h"
#include "shell/dialogs.h"

namespace vantrel {

class WidgetFrontend final : public Frontend {
 public:
  WidgetFrontend(QLabel& status, Dialogs& dialogs);

  void ShowStatus(std::string_view text) override;
  bool AskYesNo(std::string_view title, std::string_view text) override;
  void Tell(std::string_view title, std::string_view text,
            MessageIcon icon) override;
  void ServePendingEvents() override;

  // Puts a held-back text on the label now.
  void Flush();

  // The longest time the load went without serving events, since the last
  // reset; for the benchmark.
  std::chrono::steady_clock::duration longest_gap() const {
    return longest_gap_;
  }
  void ResetGapMeasure();
  // The status text shown when the longest gap began: where the load was.
  const std::string& longest_gap_status() const { return longest_gap_status_; }

 private:
  using Clock = std::chrono::steady_clock;

  QLabel& status_;
  Dialogs& dialogs_;
  QTimer flush_timer_;  // puts a held-back text up once the load returns
  std::string pending_;
  bool has_pending_ = false;
  Clock::time_point last_served_;
  Clock::duration longest_gap_{};
  std::string status_at_last_serve_;
  std::string longest_gap_status_;
};

}  // namespace vantrel
