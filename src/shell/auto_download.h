// The main window's side of the automatic download: the "Auto" label that
// opens the download window and shows whether the schedule is on, the
// one-minute timer that counts the schedule, and GetMetar, which runs the
// download as a job on the main window's worker and returns at once.
#pragma once

#include <memory>

#include "download/download_window.h"
#include "download/get_metar.h"
#include "download/schedule.h"
#include "shell/main_window.h"

namespace vantrel {

class AutoDownload final : public DownloadHost {
 public:
  // Plugs itself into `main`'s "Auto" label and minute timer; must end
  // before `main` does.
  explicit AutoDownload(Tolm& main);
  ~AutoDownload() override;
  AutoDownload(const AutoDownload&) = delete;
  AutoDownload& operator=(const AutoDownload&) = delete;

  // Opens the download window, made at the first opening, modally.
  void Open();
  // A tick of the main window's Timer2.
  void MinuteTick();

  void ShowScheduleOn(bool on) override;
  // Refused, with "Error Downloading METAR File", while a load or another
  // download runs.
  void GetMetar() override;
  int16_t CheckInterval() const override;
  void SetCheckInterval(int16_t minutes) override;

  DownloadState& state() { return state_; }
  DownloadWindow* window() { return window_.get(); }
  // What the next download is given; tests shorten the timeouts.
  FetchOptions& fetch_options() { return fetch_; }

 private:
  Tolm& main_;
  DownloadState state_;
  FetchOptions fetch_;
  std::unique_ptr<DownloadWindow> window_;
};

}  // namespace vantrel
