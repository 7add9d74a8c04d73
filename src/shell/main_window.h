// The main window `Tolm`: the two status lines, the load buttons, the scroll
// settings, the "Auto" label, "Exit", and (below the visible area) the ticker
// strip with its three hidden buttons. It reads the settings and the
// overrides at start-up and writes the settings at the end.
//
// The window thread only draws and takes input. What the buttons, the timers
// and the keypad ask for goes to the weather session (program/
// weather_session.h) as a command; the session does the work on threads of
// its own and reports back through the window's side of its port, which
// posts each report to the window thread.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/host_settings.h"
#include "program/program_settings.h"
#include "program/ticker.h"
#include "program/weather_session.h"
#include "shell/dialogs.h"
#include "shell/message_log_window.h"
#include "shell/strip_widget.h"
#include "shell/widget_frontend.h"
#include "simweather/custom_weather.h"
#include "simweather/tessmet.h"

namespace vantrel {

inline constexpr const char* kStartupFailedText =
    "There was an error during the initialization of this application! Some "
    "features may not work corectly.";
inline constexpr const char* kDataInvalidText =
    "Data invalid. Please reinstall application.";
inline constexpr const char* kLoadBusyText =
    "Weather is still loading; the new load was not started.";
inline constexpr const char* kDownloadBusyText =
    "A download is still running; the new load was not started.";
// How long a command's refusal stays on the status line before the running
// job's texts come back: long enough to read two lines.
inline constexpr std::chrono::milliseconds kRefusalShowing(4000);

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
    // How long a refusal shows; tests shorten it.
    std::chrono::milliseconds refusal_showing = kRefusalShowing;
    // The time of loads and of the report ages; the system's when not given.
    std::function<std::time_t()> clock;
  };

  explicit Tolm(Options options);
  ~Tolm() override;

  // Start-up: settings, host parameters, code table, strip, overrides; shows
  // the window and ends with "Ready...", whatever of the settings could not
  // be used (each such line keeps its default and is told with its file and
  // line). Returns false when the process is to end (the host parameter file
  // is unusable).
  bool Start();

  // Shut-down, the same for every way out: the running work asked to stop
  // and waited for (2 s at most), the settings file written, the process
  // ended at once.
  void Shutdown();

  // No work is queued or running, and what it showed is on the window.
  bool JobsDone() const { return session_->Idle(); }

  // The tick of Timer1, handed to the session.
  void TrackingTick();

  // Where the download window plugs in: opened by a click on "Auto".
  void SetDownloadWindowOpener(std::function<void()> open) {
    open_download_window_ = std::move(open);
  }
  // A click on the status line: the last entries of the message log.
  MessageLogWindow* message_log_window() const { return log_window_; }
  // Called by Timer2 once a minute.
  void SetMinuteTick(std::function<void()> tick) {
    minute_tick_ = std::move(tick);
  }
  // Called when a download has ended.
  void SetDownloadEnded(std::function<void(const WeatherEnd&)> ended) {
    download_ended_ = std::move(ended);
  }

  WeatherSession& session() { return *session_; }
  // Written by Start(), read by the session's work after it.
  const HostSettings& host_settings() const { return host_; }
  const CustomWeather& custom_weather() const { return custom_; }
  // The window thread's, but for frontend(), which the session's work uses.
  StripWidget& strip() { return *strip_; }
  WidgetFrontend& frontend() { return frontend_; }
  std::chrono::milliseconds refusal_showing() const { return refusal_showing_; }
  MessageLog& log() { return log_; }
  QTimer& tracking_timer() { return tracking_timer_; }
  int16_t CheckInterval() const { return check_interval_; }
  void SetCheckInterval(int16_t minutes) { check_interval_ = minutes; }
  QLabel* AutoLabel() const { return auto_label_; }
  const std::filesystem::path& folder() const { return folder_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Port;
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
  void ShowMessageLog();
  bool FilterRateKey(QKeyEvent& key) const;
  void CheckRate();

  std::filesystem::path folder_;
  MessageLog log_;                    // vantrel.log of the program folder
  std::unique_ptr<Dialogs> dialogs_;  // each one shown is logged
  std::unique_ptr<Tessmet> tessmet_;
  std::function<void(int)> end_process_;
  std::chrono::milliseconds refusal_showing_;
  std::function<void()> open_download_window_;
  std::function<void()> minute_tick_;
  std::function<void(const WeatherEnd&)> download_ended_;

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
  MessageLogWindow* log_window_ = nullptr;  // made at the first click
  QTimer tracking_timer_;
  QTimer minute_timer_;

  WidgetFrontend frontend_;
  int16_t check_interval_ = kDefaultCheckInterval;
  HostSettings host_;
  CustomWeather custom_;
  // The last rate the box held from 1 to 20: what Exit saves.
  ScrollRate saved_rate_;
  bool checking_rate_ = false;
  bool ended_ = false;
  std::unique_ptr<Port> port_;
  // Last: the first member to go, so no work outlives what it uses.
  std::unique_ptr<WeatherSession> session_;
};

}  // namespace vantrel
