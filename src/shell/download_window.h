// The "Auto Metar Download" window: the list of links, the interval box and
// the buttons that fetch now, switch the schedule on and off and restart its
// count.
//
// The main window creates it once, at its first opening, and shows it
// modally; closing it only hides it, so the list stays as it was read.
// "Deactivate" and the close box also stop a download under way; "Close"
// only hides the window and lets the download go on. What
// the window needs from the main window (the "Auto" label's colour and the
// download itself, the interval setting) comes through DownloadHost; the
// schedule's state belongs to the main window and is shared by reference.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "download/schedule.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vantrel {

class DownloadHost {
 public:
  virtual ~DownloadHost() = default;
  // The "Auto" label's text colour: bright green while the schedule is on.
  virtual void ShowScheduleOn(bool on) = 0;
  // Starts fetching link DownloadState::SelectedLink and loading it; returns
  // at once, the download going on elsewhere, so the window is free again.
  virtual void GetMetar() = 0;
  // Stops the download under way, if any, at once; returns without waiting
  // for its end.
  virtual void StopDownload() = 0;
  // The interval setting, in minutes, saved with the program's settings.
  virtual int16_t CheckInterval() const = 0;
  virtual void SetCheckInterval(int16_t minutes) = 0;
};

class DownloadWindow : public QDialog {
  Q_OBJECT

 public:
  DownloadWindow(DownloadState& state, std::filesystem::path program_folder,
                 DownloadHost& host, QWidget* parent = nullptr);

  // The text of list entry `index`, or an empty text when there is none.
  std::string Link(int index) const;

  // Reads metlinks.txt into the list unless it already holds an entry.
  void LoadLinks();

  // While a download runs, "Get Now!" waits for it and the buttons say how
  // to stop it.
  void ShowDownloadRunning(bool running);

  // The controls, by what they do; each keeps the design's name as its
  // objectName (List1, Text1, Label1, Command1 to Command5).
  QListWidget* links_list = nullptr;
  QLineEdit* interval_box = nullptr;  // the minutes between downloads
  QLabel* interval_label = nullptr;
  QPushButton* activate_button = nullptr;
  QPushButton* deactivate_button = nullptr;
  QPushButton* get_now_button = nullptr;
  QPushButton* reset_timer_button = nullptr;
  QPushButton* close_button = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Activate();
  void Deactivate();
  void GetNow();
  void ResetTimer();
  // The selected entry's index, or -1 after telling the user to pick one.
  int SelectedOrTell();
  void ShowInterval();
  void CheckInterval();
  // The message box of a value the box cannot keep; the focus then goes
  // back to the box.
  void TellIntervalProblem(std::string_view problem);

  DownloadState& state_;
  std::filesystem::path program_folder_;
  DownloadHost& host_;
  bool checking_interval_ = false;
};

}  // namespace vantrel
