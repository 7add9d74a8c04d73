// What the drivers of the real programs share: the waits and file readings of
// a run, what Vantrel showed, the command-line companion's answers from a copy
// of the program folder, the scratch copy the programs run from, and the
// presses of Vantrel's controls through the X server.
#pragma once

#include <xcb/xcb.h>

#include <QPoint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/x_client.h"
#include "processes.h"

namespace vantrel::e2e {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void Say(const std::string& text);
void Check(bool holds, const std::string& what);

// Throws when a program under test has ended on its own; every wait asks,
// so that a crash is told at once rather than after the wait's time limit.
// The driver sets it once its programs run.
extern std::function<void()> check_programs;

// The simulator and Vantrel. While one is meant to run, every wait asks
// whether it still does; both are ended, if they still run, at the end.
struct ProgramsUnderTest {
  ProgramsUnderTest();
  ~ProgramsUnderTest();
  ProgramsUnderTest(const ProgramsUnderTest&) = delete;
  ProgramsUnderTest& operator=(const ProgramsUnderTest&) = delete;

  // Starts the stand-in simulator of `folder` there, its output in `log`,
  // and waits for its FS98MAIN window, which it places at the top left of
  // the screen and returns.
  xcb_window_t StartSimulator(XClient& x, const std::filesystem::path& folder,
                              const std::map<std::string, std::string>& env,
                              const std::filesystem::path& log);

  Child simulator, vantrel;
  bool simulator_meant_to_run = false, vantrel_meant_to_run = false;
};

void WaitFor(const std::function<bool()>& done, const std::string& what,
             std::chrono::seconds patience = std::chrono::seconds(20));

// Only whole lines: a writer may be half-way through the last one.
std::vector<std::string> ReadLines(const std::filesystem::path& file);
std::string ReadAll(const std::filesystem::path& file);
std::vector<std::string> Lines(const std::string& text);
std::string Quote(const std::string& text);
// The station ID of a closest-station caption.
std::string Id(const std::string& caption);

// What Vantrel showed the pilot, as its test hook notes it: "WHAT\tTEXT".
class Shown {
 public:
  explicit Shown(std::filesystem::path file) : file_(std::move(file)) {}
  const std::filesystem::path& file() const { return file_; }

  // From now on only what is shown after this moment counts.
  void Mark() { mark_ = ReadLines(file_).size(); }

  // The text of the last note of `what` since the mark, when there is one.
  std::optional<std::string> Last(const std::string& what) const;
  // The first note of `what` since the mark whose text begins with `start`,
  // when there is one.
  std::optional<std::string> First(const std::string& what,
                                   const std::string& start) const;
  std::string WaitFor(const std::string& what, const std::string& why);
  std::string Tail(size_t count) const;

 private:
  std::filesystem::path file_;
  size_t mark_ = 0;
};

// Answers about the stored weather from a copy of the program folder, through
// the command-line companion: the same database, another process, and a
// library call log of its own. Its progress texts come first on the standard
// output, the answer last.
class Companion {
 public:
  Companion(const std::filesystem::path& folder,
            const std::filesystem::path& copy);
  ~Companion();
  Companion(const Companion&) = delete;
  Companion& operator=(const Companion&) = delete;

  // Replaces the copy's database by the weather `live` holds as last
  // committed: the file is copied while a read transaction keeps any writer
  // from changing it.
  void TakeDatabase(const std::filesystem::path& live);
  // The altitude the copy's library answers from now on, whether or not a
  // simulator runs: a position file that this process stands behind.
  void HoldAltitude(double feet);

  // The caption of the closest station with weather; empty when none has.
  std::string Closest(double latitude, double longitude) const;
  // The update calls of the station's weather, as the library logs them.
  std::vector<std::string> Calls(const std::string& id) const;
  std::string Brief(const std::string& id) const;

 private:
  std::string Run(const std::vector<std::string>& args) const;
  std::filesystem::path copy_;
};

// What a failure report shows: the last texts Vantrel showed and the last
// lines of the programs' output in `logs`.
std::string Diagnosis(const Shown* shown, const std::filesystem::path& logs);

// The environment of the programs under test: their private X server, the
// file of what Vantrel shows, and the tracking interval of the run.
std::map<std::string, std::string> ProgramEnvironment(
    const std::string& display, const std::filesystem::path& shown,
    const std::string& tracking_ms);

// A scratch folder holding `app`'s copy in "app", without what the build
// folder's own use left there; the run's logs go beside it. Throws when it
// cannot.
struct ScratchCopy {
  std::filesystem::path root;
  std::filesystem::path folder;
};
ScratchCopy MakeScratchCopy(const std::filesystem::path& app);

// The main window's controls, from its fixed design (twips / 15 = pixels).
inline const QPoint kLoadMetarFile(5 + 54, 56 + 11);      // Command6
inline const QPoint kWeatherWindow(5 + 54, 100 + 11);     // Command5
inline const QPoint kRateBox(121 + 6 + 12, 50 + 45 + 9);  // Text1 inside Frame1
inline const QPoint kAuto(223 + 24, 56 + 10);             // Label2
// The strip's size.
inline constexpr int kStripWidth = 236;
inline constexpr int kStripHeight = 52;

std::set<xcb_window_t> VantrelWindows(const XClient& x);
// Waits for a titled top-level window of Vantrel that is not in `known`.
xcb_window_t WaitForNewWindow(const XClient& x,
                              const std::set<xcb_window_t>& known,
                              const std::string& what);
// Presses "Weather Window" and waits for the strip to become a child of the
// simulator's window; returns the strip.
xcb_window_t EmbedStrip(XClient& x, xcb_window_t main_window,
                        xcb_window_t sim_window);
// Opens the download window with "Auto", picks the first link and presses
// "Get Now!"; returns the download window.
xcb_window_t GetNow(XClient& x, xcb_window_t main_window);

}  // namespace vantrel::e2e
