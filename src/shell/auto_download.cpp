#include "shell/auto_download.h"

#include <QLabel>
#include <QPalette>
#include <stdexcept>
#include <string>

#include "shell/outside_view.h"

namespace vantrel {

AutoDownload::AutoDownload(Tolm& main) : main_(main) {
  main_.SetDownloadWindowOpener([this] { Open(); });
  main_.SetMinuteTick([this] { MinuteTick(); });
}

AutoDownload::~AutoDownload() {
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
  window_->exec();
}

void AutoDownload::MinuteTick() {
  if (CountMinute(state_, main_.CheckInterval())) GetMetar();
}

void AutoDownload::ShowScheduleOn(bool on) {
  QLabel& label = *main_.Label2();
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, on ? QColor(0, 255, 0) : Qt::black);
  label.setPalette(palette);
}

namespace {

// The status line says that the download failed; its tool tip says why.
void ShowReason(Tolm& main, const std::string& reason) {
  if (auto* status = main.findChild<QLabel*>("Status")) {
    status->setToolTip(QString::fromStdString(reason));
    if (!reason.empty()) NoteShown("Status tip", reason);
  }
}

}  // namespace

// The job is handed copies of the link and the fetch settings as they are
// now; it reaches the main window's state only on the worker and gives its
// result back on the window thread, so it needs nothing of this object.
void AutoDownload::GetMetar() {
  if (main_.WeatherJobRunning()) {
    main_.frontend().ShowNow(kDownloadErrorText, kRefusalShowing);
    ShowReason(main_, "a load or a download was still running");
    return;
  }
  Tolm& main = main_;
  main.RunJob(
      [&main, link = window_ ? window_->Link(state_.SelectedLink) : "",
       schedule = state_, fetch = fetch_](const CancelToken& cancel) mutable {
        DownloadEnvironment env(main.folder(), main.frontend(), [&main] {
          if (const std::optional<std::string> why =
                  main.tracking().UpdateClosestStation()) {
            throw std::runtime_error(*why);
          }
        });
        env.fetch = fetch;
        env.cancel = &cancel;
        const DownloadResult result =
            vantrel::GetMetar(link, schedule, main.load_state(), env);
        main.frontend().Flush();
        main.OnWindowThread([&main, result] {
          if (result.start_tracking && !main.timer1().isActive()) {
            main.timer1().start();
          }
          ShowReason(main, result.reason);
        });
      },
      Tolm::JobKind::kWeather);
}

int16_t AutoDownload::CheckInterval() const { return main_.CheckInterval(); }

void AutoDownload::SetCheckInterval(int16_t minutes) {
  main_.SetCheckInterval(minutes);
}

}  // namespace vantrel
