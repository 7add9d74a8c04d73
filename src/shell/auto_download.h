// The main window's side of the automatic download: the "Auto" label that
// opens the download window and shows whether the schedule is on, the
// one-minute timer that counts the schedule, and GetMetar, which hands the
// download to the weather session and returns at once.
//
// Each download has a stop of its own ("Deactivate", the download window's
// close box) beside the session's, which Exit and the main window's close box
// set for all the work. The status line says when a download failed or was
// refused, with why in its tool tip, and when one went through: how many
// stations, from which link, at what time, with what was left out of the
// document in the tool tip. The "Auto" label's tool tip says whether the
// schedule runs, when the next fetch is due and how the last one went.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "download/http_fetch.h"
#include "download/schedule.h"
#include "shell/download_window.h"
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

  // The "Auto" label's tool tip: whether the schedule runs, and when the
  // next fetch is due, `now` being the time; then how the last download
  // went.
  static std::string ScheduleTip(const DownloadState& state,
                                 int16_t check_interval,
                                 std::chrono::system_clock::time_point now,
                                 const std::string& last_download);

  // Opens the download window, made at the first opening, modally.
  void Open();
  // A tick of the main window's Timer2.
  void MinuteTick();

  void ShowScheduleOn(bool on) override;
  // Refused, with "Error Downloading METAR File", while a load or another
  // download runs.
  void GetMetar() override;
  void StopDownload() override;
  int16_t CheckInterval() const override;
  void SetCheckInterval(int16_t minutes) override;

  DownloadState& state() { return state_; }
  DownloadWindow* window() { return window_.get(); }
  // What the next download is given; tests shorten the timeouts.
  FetchOptions& fetch_options() { return fetch_; }
  // A download has been started and has not yet ended.
  bool DownloadRunning() const { return stop_ != nullptr; }

 private:
  // Starts a download of the selected link; false when it was refused.
  bool StartDownload(bool scheduled);
  void DownloadEnded(const WeatherEnd& end);
  void ShowRunning();
  void ShowScheduleInTip();

  Tolm& main_;
  DownloadState state_;
  FetchOptions fetch_;
  std::unique_ptr<DownloadWindow> window_;
  // The stop of the download under way; null when none runs.
  std::shared_ptr<CancelToken> stop_;
  bool scheduled_ = false;     // the download under way came from the schedule
  std::string last_download_;  // how the last download went, and when
};

}  // namespace vantrel
