// A whole flight with the real programs, judged in seconds of wrong weather.
// On a private X server, the stand-in simulator and Vantrel run from a
// scratch copy of the program folder; the first "Get Now!" loads the weather
// and "Weather Window" puts the strip into the simulator's window. The
// aircraft then flies a loop over a dense group of stations with the
// stand-in's own arrow keys, "Get Now!" is pressed every 90 seconds against
// a server on 127.0.0.1 that changes every station's weather and, one time in
// three, misbehaves, and half-way the simulator is closed, started again and
// the strip put back with "Weather Window".
//
// Every second the weather the stand-in holds (its call log) is held against
// the calls the command-line companion makes, in a copy of the folder, for
// the closest station with weather in the database as last committed. One
// tracking period and 5 seconds are allowed after each change of station or
// of weather. The window's longest time without serving events, Vantrel's
// memory and processor use and what the programs leave behind are measured.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driving.h"
#include "e2e/x_client.h"
#include "flight_check.h"
#include "flight_plan.h"
#include "position_file.h"
#include "processes.h"
#include "testing/loopback_http_server.h"
#include "window_ping.h"

namespace vantrel::e2e {

struct Options {
  std::filesystem::path app;
  int minutes = 20;
  int tracking_ms = 30000;
};

// A file's last change as the file system tells it.
struct FileStamp {
  ino_t inode = 0;
  off_t size = 0;
  long seconds = 0, nanoseconds = 0;  // when it was last written
  bool operator==(const FileStamp&) const = default;
};

// A press of "Get Now!" and what became of it.
struct Press {
  int second = 0;
  PlannedAnswer plan;
  std::optional<FileStamp> before;  // of tolm.txt when it was pressed
  std::optional<int> taken;
};

// Vantrel's resident memory, in kB.
struct Memory {
  std::optional<long> first, at_growth_start, last;
  long most = 0;
};

class Flight {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Flight(Options options) : options_(std::move(options)) {}

  // The flight, judged; false when a check failed.
  bool Go();
  std::string Diagnosis() const {
    return e2e::Diagnosis(shown_.get(), scratch_.root);
  }
  const std::filesystem::path& scratch() const { return scratch_.root; }

 private:
  std::map<std::string, std::string> Environment() const {
    return ProgramEnvironment(x_server_->display(), shown_->file(),
                              std::to_string(options_.tracking_ms));
  }
  // Whole seconds since the start of the flight.
  int SecondsIn() const {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_)
            .count());
  }
  void Prepare();
  void StartSimulator(const std::string& log);
  void StartVantrel();
  void TakeOff();
  void Cruise();
  void PressGetNow(int number);
  void Move(const Step& step);
  void RestartSimulator(int second);
  void Observe(int second);
  void Expect(int second);
  void WatchDownloads(int second);
  void Land();
  // Tells what happened and the summary; false when a check failed.
  bool Summary() const;
  // Each adds what failed in its part to `failures`.
  void SayWeather(std::vector<std::string>& failures) const;
  void SayWindowAndDownloads(std::vector<std::string>& failures) const;
  void SayUse(std::vector<std::string>& failures) const;
  void SayEnd(std::vector<std::string>& failures) const;

  Options options_;
  ScratchCopy scratch_;
  std::unique_ptr<PrivateXServer> x_server_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<testing::LoopbackHttpServer> http_;
  std::unique_ptr<Shown> shown_;
  std::unique_ptr<Companion> companion_;
  std::unique_ptr<HeldWeather> held_;
  std::unique_ptr<WindowPing> ping_;
  xcb_window_t sim_window_ = 0, main_window_ = 0;
  std::set<std::filesystem::path> files_before_;
  Clock::time_point start_;

  // What should be applied, and since when.
  std::optional<FileStamp> database_;
  std::optional<standin::AircraftPosition> position_;
  std::string expected_station_;
  std::vector<std::string> expected_calls_;
  Clock::time_point changed_at_;
  std::map<std::string, std::vector<std::string>> calls_of_;
  std::vector<std::string> stations_seen_;
  std::vector<std::string> events_;

  Tally tally_;
  int allowed_ = 0, simulator_down_ = 0, no_weather_ = 0, unobserved_ = 0;
  std::vector<Press> presses_;
  Memory memory_;
  std::optional<ProcessUse> use_at_start_, use_at_end_;
  int flown_seconds_ = 0;
  std::string restart_;
  WindowPing::Gap gap_;
  int pings_answered_ = 0;
  std::optional<int> vantrel_status_;
  std::vector<std::string> left_behind_;
  // Last, so that the programs end before the rest goes.
  ProgramsUnderTest programs_;
};

}  // namespace vantrel::e2e
