#include "shell/auto_download.h"

#include <QLabel>
#include <QPalette>
#include <stdexcept>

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
    // window; exec() still blocks the main window while it is shown.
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

void AutoDownload::GetMetar() {
  const std::string link = window_ ? window_->Link(state_.SelectedLink) : "";
  DownloadEnvironment env(main_.folder(), main_.frontend(), [this] {
    if (const std::optional<std::string> why =
            main_.tracking().UpdateClosestStation()) {
      throw std::runtime_error(*why);
    }
  });
  env.fetch = fetch_;
  const DownloadResult result =
      vantrel::GetMetar(link, state_, main_.load_state(), env);
  if (result.start_tracking && !main_.timer1().isActive()) {
    main_.timer1().start();
  }
  main_.frontend().Flush();
  // The status line says that the download failed; its tool tip says why.
  if (auto* status = main_.findChild<QLabel*>("Status")) {
    status->setToolTip(QString::fromStdString(result.reason));
    if (!result.reason.empty()) NoteShown("Status tip", result.reason);
  }
}

int16_t AutoDownload::CheckInterval() const { return main_.CheckInterval(); }

void AutoDownload::SetCheckInterval(int16_t minutes) {
  main_.SetCheckInterval(minutes);
}

}  // namespace vantrel
