// The main window `Tolm`: the two status lines, the load buttons, the scroll
// settings, the "Auto" label, "Exit", and (below the visible area) the ticker
// strip with its three hidden buttons. It owns the program's state for the
// whole run: the settings, the overrides, the code table, the station list
// and the tracking cycle.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/host_settings.h"
#include "ingest/load_weather_file.h"
#include "shell/dialogs.h"
#include "shell/program_settings.h"
#include "shell/strip_widget.h"
#include "shell/tracking_cycle.h"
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
  // the window and ends with "Ready...". Returns false when the process is
  // to end (the host parameter file is unusable).
  bool Start();

  // Shut-down, the same for every way out: the settings file written, the
  // process ended at once.
  void Shutdown();

  // What the three load commands share once they have set up load_state():
  // the load, the tracking timer switched on after a completed load, and one
  // tracking step. Nothing when no error reached the command.
  std::optional<std::string> LoadAndTrack();

  // Where the download window plugs in: opened by a click on "Auto".
  void SetDownloadWindowOpener(std::function<void()> open) {
    open_download_window_ = std::move(open);
  }
  // Called by Timer2 once a minute.
  void SetMinuteTick(std::function<void()> tick) {
    minute_tick_ = std::move(tick);
  }

  LoadState& load_state() { return load_; }
  TrackingCycle& tracking() { return *tracking_; }
  StripWidget& strip() { return *strip_; }
  WidgetFrontend& frontend() { return frontend_; }
  QTimer& timer1() { return timer1_; }
  const HostSettings& host_settings() const { return host_; }
  const CustomWeather& custom_weather() const { return custom_; }
  const CodeTable& code_table() const { return codes_; }
  int16_t CheckInterval() const { return check_interval_; }
  void SetCheckInterval(int16_t minutes) { check_interval_ = minutes; }
  QLabel* Label2() const { return label2_; }
  const std::filesystem::path& folder() const { return folder_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  bool ReadSettingsFile();
  void ApplySettings(const ProgramSettings& settings);
  ProgramSettings CurrentSettings() const;
  void StartRemainingSteps();
  void LoadMetarFile();
  void UseLastWeather();
  void BriefKatl();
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

  QLabel* status_ = nullptr;
  QLabel* closest_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  QPushButton* command4_ = nullptr;
  QPushButton* command5_ = nullptr;
  QPushButton* command6_ = nullptr;
  QPushButton* command7_ = nullptr;
  QGroupBox* frame1_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  StripWidget* strip_ = nullptr;
  QTimer timer1_;
  QTimer timer2_;

  WidgetFrontend frontend_;
  int16_t check_interval_ = 0;
  HostSettings host_;
  CustomWeather custom_;
  CodeTable codes_;
  LoadState load_;
  std::unique_ptr<TrackingCycle> tracking_;
  bool checking_rate_ = false;
  bool ended_ = false;
};

}  // namespace vantrel
