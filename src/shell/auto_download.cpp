#include "shell/auto_download.h"

#include <QLabel>
#include <QPalette>
#include <stdexcept>
#include <string>

namespace vantrel {

AutoDownload::AutoDownload(Tolm& main) : main_(main) {
  main_.SetDownloadWindowOpener([this] { Open(); });
  main_.SetMinuteTick([this] { MinuteTick(); });
}

AutoDownload::~AutoDownload() {
  StopDownload();
  *self_ = nullptr;
  main_.SetDownloadWindowOpener(nullptr);
  main_.SetMinuteTick(nullptr);
}

void AutoDownload::Open() {
  if (!window_) {
    // A window of its own, centred on the screen rather than on the main
    // window; exec() still blocks the main window while it is shown. The
    // download it starts runs on the worker, so the dialog closes at once.
    window_ = std::make_unique<DownloadWindow>(state_, main_.folder(), *this);
  }
  ShowRunning();
  window_->exec();
}

void AutoDownload::MinuteTick() {
  if (CountMinute(state_, main_.CheckInterval()) && !StartDownload(true)) {
    KeepCountOfRefusedFetch(state_, main_.CheckInterval());
  }
}

void AutoDownload::ShowScheduleOn(bool on) {
  QLabel& label = *main_.AutoLabel();
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, on ? QColor(0, 255, 0) : Qt::black);
  label.setPalette(palette);
}

namespace {

// Why a download failed, and what was left out of the document it loaded:
// the status tool tip's text, empty after a whole document went through.
std::string TipOf(const DownloadResult& result) {
  if (result.ok || result.reason.empty()) return result.note;
  if (result.note.empty()) return result.reason;
  return result.reason + "; " + result.note;
}

}  // namespace

void AutoDownload::GetMetar() { StartDownload(false); }

void AutoDownload::StopDownload() {
  if (stop_) stop_->Cancel();
}

// The job is handed copies of the link and the fetch settings as they are
// now; it reaches the main window's state only on the worker and gives its
// result back on the window thread, where this object may have ended.
bool AutoDownload::StartDownload(bool scheduled) {
  if (main_.WeatherJobRunning()) {
    main_.frontend().ShowNow(kDownloadErrorText, kRefusalShowing);
    main_.ShowStatusTip("a load or a download was still running");
    return false;
  }
  stop_ = std::make_shared<CancelToken>();
  ShowRunning();
  Tolm& main = main_;
  main.RunJob(
      [&main, link = window_ ? window_->Link(state_.SelectedLink) : "",
       schedule = state_, fetch = fetch_, stop = stop_, self = self_,
       scheduled](const CancelToken& cancel) mutable {
        // Stopped by "Deactivate" or with all the work.
        const CancelToken stopped(stop.get(), &cancel);
        DownloadEnvironment env(main.folder(), main.frontend(), [&main] {
          if (const Result<void> step = main.tracking().UpdateClosestStation();
              !step.ok()) {
            throw std::runtime_error(step.error());
          }
        });
        env.fetch = fetch;
        env.cancel = &stopped;
        const DownloadResult result =
            vantrel::GetMetar(link, schedule, main.load_state(), env);
        // Another program's load or download held the folder.
        if (result.outcome == DownloadOutcome::kBusy) {
          main.frontend().ShowStatus(kDownloadErrorText);
        }
        main.frontend().Flush();
        main.OnWindowThread([&main, result, stop, self, scheduled] {
          if (result.start_tracking && !main.tracking_timer().isActive()) {
            main.tracking_timer().start();
          }
          main.ShowStatusTip(TipOf(result));
          if (*self != nullptr && (*self)->stop_ == stop) {
            (*self)->DownloadEnded(result, scheduled);
          }
        });
      },
      Tolm::JobKind::kWeather);
  return true;
}

void AutoDownload::DownloadEnded(const DownloadResult& result, bool scheduled) {
  stop_.reset();
  ShowRunning();
  if (scheduled && result.outcome == DownloadOutcome::kBusy) {
    KeepCountOfRefusedFetch(state_, main_.CheckInterval());
  }
}

void AutoDownload::ShowRunning() {
  if (window_) window_->ShowDownloadRunning(DownloadRunning());
}

int16_t AutoDownload::CheckInterval() const { return main_.CheckInterval(); }

void AutoDownload::SetCheckInterval(int16_t minutes) {
  main_.SetCheckInterval(minutes);
}

}  // namespace vantrel
