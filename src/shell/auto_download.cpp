#include "shell/auto_download.h"

#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <chrono>
#include <string>

#include "core/local_time.h"

namespace vantrel {

AutoDownload::AutoDownload(Tolm& main) : main_(main) {
  main_.SetDownloadWindowOpener([this] { Open(); });
  main_.SetMinuteTick([this] { MinuteTick(); });
  main_.SetDownloadEnded([this](const WeatherEnd& end) { DownloadEnded(end); });
  ShowScheduleInTip();
}

AutoDownload::~AutoDownload() {
  StopDownload();
  main_.SetDownloadWindowOpener(nullptr);
  main_.SetMinuteTick(nullptr);
  main_.SetDownloadEnded(nullptr);
}

void AutoDownload::Open() {
  if (!window_) {
    // A window of its own, centred on the screen rather than on the main
    // window; exec() still blocks the main window while it is shown. The
    // download it starts runs in the weather session, so the dialog closes
    // at once.
    window_ = std::make_unique<DownloadWindow>(state_, main_.folder(), *this);
  }
  ShowRunning();
  window_->exec();
  // Its buttons may have changed the schedule.
  ShowScheduleInTip();
}

void AutoDownload::MinuteTick() {
  if (CountMinute(state_, main_.CheckInterval()) && !StartDownload(true)) {
    KeepCountOfRefusedFetch(state_, main_.CheckInterval());
  }
  ShowScheduleInTip();
}

void AutoDownload::ShowScheduleOn(bool on) {
  QLabel& label = *main_.AutoLabel();
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, on ? QColor(0, 255, 0) : Qt::black);
  label.setPalette(palette);
}

void AutoDownload::GetMetar() { StartDownload(false); }

void AutoDownload::StopDownload() {
  if (stop_) stop_->Cancel();
}

// The session is handed copies of the link and the fetch settings as they
// are now.
bool AutoDownload::StartDownload(bool scheduled) {
  auto stop = std::make_shared<CancelToken>();
  // Before the download's first text, which may come at once.
  main_.frontend().WeatherJobAsked();
  if (!main_.session().GetMetar(DownloadCommand{
          window_ ? window_->Link(state_.SelectedLink) : "", fetch_, stop})) {
    constexpr const char* kWhy = "a load or a download was still running";
    main_.frontend().ShowRefusal(kDownloadErrorText, kWhy,
                                 main_.refusal_showing());
    last_download_ = "A download was refused at " +
                     LocalTime(std::chrono::system_clock::now(), "%H:%M") +
                     ": " + kWhy + ".";
    return false;
  }
  stop_ = std::move(stop);
  scheduled_ = scheduled;
  ShowRunning();
  return true;
}

// Another program's load or download held the folder: a scheduled fetch
// keeps its count, so the next tick tries again.
void AutoDownload::DownloadEnded(const WeatherEnd& end) {
  stop_.reset();
  ShowRunning();
  if (scheduled_ && end.busy) {
    KeepCountOfRefusedFetch(state_, main_.CheckInterval());
  }
  last_download_ =
      !end.done.empty()
          ? end.done
          : "The last download failed at " +
                LocalTime(std::chrono::system_clock::now(), "%H:%M") + ": " +
                end.tip.value_or("it was stopped");
  ShowScheduleInTip();
}

std::string AutoDownload::ScheduleTip(const DownloadState& state,
                                      int16_t check_interval,
                                      std::chrono::system_clock::time_point now,
                                      const std::string& last_download) {
  std::string tip;
  if (!state.AutoDownload) {
    tip = "The download schedule is off; click to open the download window.";
  } else {
    const int due = std::max(1, check_interval - state.MinuteCounter);
    tip = "The download schedule is on: a fetch every " +
          std::to_string(check_interval) + " minutes, the next in " +
          std::to_string(due) + (due == 1 ? " minute" : " minutes") +
          " (about " + LocalTime(now + std::chrono::minutes(due), "%H:%M") +
          ").";
  }
  return last_download.empty() ? tip : tip + "\n" + last_download;
}

void AutoDownload::ShowScheduleInTip() {
  main_.AutoLabel()->setToolTip(QString::fromStdString(
      ScheduleTip(state_, main_.CheckInterval(),
                  std::chrono::system_clock::now(), last_download_)));
}

void AutoDownload::ShowRunning() {
  if (window_) window_->ShowDownloadRunning(DownloadRunning());
}

int16_t AutoDownload::CheckInterval() const { return main_.CheckInterval(); }

void AutoDownload::SetCheckInterval(int16_t minutes) {
  main_.SetCheckInterval(minutes);
}

}  // namespace vantrel
