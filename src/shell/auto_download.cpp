#include "shell/auto_download.h"

#include <QLabel>
#include <QPalette>
#include <string>

namespace vantrel {

AutoDownload::AutoDownload(Tolm& main) : main_(main) {
  main_.SetDownloadWindowOpener([this] { Open(); });
  main_.SetMinuteTick([this] { MinuteTick(); });
  main_.SetDownloadEnded([this](const WeatherEnd& end) { DownloadEnded(end); });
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

void AutoDownload::GetMetar() { StartDownload(false); }

void AutoDownload::StopDownload() {
  if (stop_) stop_->Cancel();
}

// The session is handed copies of the link and the fetch settings as they
// are now.
bool AutoDownload::StartDownload(bool scheduled) {
  auto stop = std::make_shared<CancelToken>();
  if (!main_.session().GetMetar(DownloadCommand{
          window_ ? window_->Link(state_.SelectedLink) : "", fetch_, stop})) {
    main_.frontend().ShowNow(kDownloadErrorText, kRefusalShowing);
    main_.ShowStatusTip("a load or a download was still running");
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
}

void AutoDownload::ShowRunning() {
  if (window_) window_->ShowDownloadRunning(DownloadRunning());
}

int16_t AutoDownload::CheckInterval() const { return main_.CheckInterval(); }

void AutoDownload::SetCheckInterval(int16_t minutes) {
  main_.SetCheckInterval(minutes);
}

}  // namespace vantrel
