// The main window `Tolm`: the two status lines, the load buttons, the scroll
// settings, the "Auto" label, "Exit", and (below the visible area) the ticker
// strip with its three hidden buttons. It owns the program's state for the
// whole run: the settings, the overrides, the code table, the station list
// and the tracking cycle.
//
// The window thread only draws and takes input. Everything that reads the
// database, the simulator or the network runs as a job on the one worker
// thread (see worker.h), one job at a time: the loads, the download, the
// tracking steps, the briefings and the code-table build. The state those
// jobs share (load_state(), tracking(), the code table) belongs to the worker
// from the end of Start() on; the window thread hands each job a copy of
// what its command was given and gets results back as queued calls.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/host_settings.h"
#include "ingest/load_weather_file.h"
#include "program/program_settings.h"
#include "program/ticker.h"
#include "program/tracking_cycle.h"
#include "program/worker.h"
#include "shell/dialogs.h"
#include "shell/strip_widget.h"
#include "shell/widget_frontend.h"
#include "simweather/custom_weather.h"
#include "simweather/tessmet.h"
#include "weatherdb/code_table.h"

namespace vantrel {

inline constexpr const char* kStartupFailedText =
    "There was an error during the initialization of this application! Some "
    "features may not work corectly.";
inline constexpr const char* kDataInvalidText =
    "Data invalid. Please reinstall application.";
inline constexpr const char* kLoadBusyText =
    "Weather is still loading; the new load was not started.";
// How long a command's refusal stays on the status line before the running
// job's texts come back: long enough to be read.
inline constexpr std::chrono::milliseconds kRefusalShowing(1500);

class Tolm final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTrackingInterval = 30000;  // Timer1
  static constexpr int kMinuteInterval = 60000;    // Timer2

  struct Options {
    std::filesystem::path folder;      // the program's folder
    std::unique_ptr<Dialogs> dialogs;  // QtDialogs when not given
    std::unique_ptr<Tessmet> tessmet;  // the folder's Tessmet when not given
    std::function<void(int)> end_process;  // ends the process at once
  };

  explicit Tolm(Options options);
  ~Tolm() override;

  // Start-up: settings, host parameters, code table, strip, overrides; shows
  // the window and ends with "Ready...", whatever of the settings could not
  // be used (each such line keeps its default and is told with its file and
  // line). Returns false when the process is to end (the host parameter file
  // is unusable).
  bool Start();

  // Shut-down, the same for every way out: the running job asked to stop
  // and waited for (2 s at most), the settings file written, the process
  // ended at once.
  void Shutdown();

  // Runs `work` on the worker behind the jobs already asked for. A weather
  // job (a load or a download) keeps the other weather commands refused
  // until it has ended. Nothing runs once the program is ending.
  enum class JobKind { kOther, kWeather };
  void RunJob(Worker::Job work, JobKind kind = JobKind::kOther);
  // From a job: runs `call` on the window thread, after everything the job
  // showed before.
  void OnWindowThread(std::function<void()> call);
  // A load or a download has been asked for and has not yet ended.
  bool WeatherJobRunning() const { return weather_jobs_ > 0; }
  // No job is queued or running, and what they showed is on the window.
  bool JobsDone() const { return jobs_ == 0; }

  // The tick of Timer1: one tracking step on the worker. The tick is
  // dropped, not postponed, while the ticker scrolls or a job is under way
  // (a job may end with a scroll, which the tick must not overtake).
  void TrackingTick();

  // On the worker, for the three load commands: the load of the settings in
  // load_state(), the tracking timer switched on after a completed load,
  // and one tracking step unless the load failed or was stopped. Each says
  // on the status line why it did not go through.
  void LoadAndTrack(const CancelToken& cancel);

  // Where the download window plugs in: opened by a click on "Auto".
  void SetDownloadWindowOpener(std::function<void()> open) {
    open_download_window_ = std::move(open);
  }
  // On the window thread: the Status label's tool tip, which keeps the whole
  // reason of the last command that failed, with what was tried; empty once
  // a command went through.
  void ShowStatusTip(const std::string& tip);
  // Called by Timer2 once a minute.
  void SetMinuteTick(std::function<void()> tick) {
    minute_tick_ = std::move(tick);
  }

  // The worker's: use them in jobs, or on the window thread only while
  // JobsDone().
  LoadState& load_state() { return load_; }
  TrackingCycle& tracking() { return *tracking_; }
  const CodeTable& code_table() const { return codes_; }
  // Written by Start(), read by the jobs after it.
  const HostSettings& host_settings() const { return host_; }
  const CustomWeather& custom_weather() const { return custom_; }
  // The window thread's, but for frontend(), which jobs use.
  StripWidget& strip() { return *strip_; }
  WidgetFrontend& frontend() { return frontend_; }
  QTimer& tracking_timer() { return tracking_timer_; }
  int16_t CheckInterval() const { return check_interval_; }
  void SetCheckInterval(int16_t minutes) { check_interval_ = minutes; }
  QLabel* AutoLabel() const { return auto_label_; }
  const std::filesystem::path& folder() const { return folder_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ButtonDesign;
  void BuildControls();
  void MakeButtons(std::span<const ButtonDesign> designs);
  void SetWindowLook();
  void BuildScrollSettings();
  void BuildAutoLabel();
  void SetUpTimers();
  std::vector<std::string> ReadSettingsFile();
  void ApplySettings(const ProgramSettings& settings);
  ProgramSettings CurrentSettings() const;
  void StartRemainingSteps(std::vector<std::string> notes);
  void LoadMetarFile();
  void UseLastWeather();
  // True after telling the user that a load or a download still runs.
  bool RefusedWhileLoading();
  void JobEnded(JobKind kind);
  void BriefKatl();
  void Send(std::string entry);
  void ScrollOnWindowThread(std::string text);
  void BuildCodes();
  void ShowClosest(std::string_view caption);
  std::string Brief(std::string_view id);
  bool FilterRateKey(QKeyEvent& key) const;
  void CheckRate();

  std::filesystem::path folder_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<Tessmet> tessmet_;
  std::function<void(int)> end_process_;
  std::function<void()> open_download_window_;
  std::function<void()> minute_tick_;

  // The controls, by what they do; each keeps the design's name as its
  // objectName (see BuildControls).
  QLabel* status_ = nullptr;
  QLabel* closest_ = nullptr;
  QPushButton* show_strip_button_ = nullptr;
  QPushButton* brief_katl_button_ = nullptr;
  QPushButton* build_codes_button_ = nullptr;
  QPushButton* exit_button_ = nullptr;
  QPushButton* weather_window_button_ = nullptr;
  QPushButton* load_file_button_ = nullptr;
  QPushButton* use_last_weather_button_ = nullptr;
  QGroupBox* scroll_group_ = nullptr;
  QCheckBox* optimize_box_ = nullptr;
  QLineEdit* rate_box_ = nullptr;
  QLabel* rate_label_ = nullptr;
  QLabel* auto_label_ = nullptr;
  StripWidget* strip_ = nullptr;
  QTimer tracking_timer_;
  QTimer minute_timer_;

  WidgetFrontend frontend_;
  int16_t check_interval_ = 0;
  HostSettings host_;
  CustomWeather custom_;
  CodeTable codes_;
  LoadState load_;
  std::unique_ptr<TickerPort> strip_port_;  // the strip as jobs see it
  std::unique_ptr<TrackingCycle> tracking_;
  // The last rate the box held from 1 to 20: what Exit saves.
  ScrollRate saved_rate_;
  bool checking_rate_ = false;
  bool ended_ = false;
  int jobs_ = 0;  // asked for and not yet ended
  int weather_jobs_ = 0;
  // Last: the first member to go, so no job outlives what it uses.
  Worker worker_;
};

}  // namespace vantrel
