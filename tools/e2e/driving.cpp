/*
 * Drives the programs from outside, with clicks through the X server and by reading the files and
 * output they write. Waits for a condition go through WaitFor, which calls check_programs between
 * tries, so a program that ended on its own becomes a Failure at once. ProgramsUnderTest installs
 * that hook and removes it before ending the programs. New windows are found by comparing with a
 * list taken before the click, so that list must be read first. Companion answers questions by
 * running vantrelctl in its own copy of the folder.
 */
#include "driving.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "call_log.h"
#include "position_file.h"
#include "processes.h"
#include "weatherdb/sqlite.h"

namespace vantrel::e2e {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The download window: the first link of the list, and "Get Now!".
const QPoint kFirstLink(40, 15);
const QPoint kGetNow(169 + 33, 415 + 12);

// Starts as a function that does nothing, because WaitFor calls it without asking and calling an
// empty std::function throws.
std::function<void()> check_programs = [] {};

// std::endl flushes, so progress appears as it happens even when the output goes to a pipe.
void Say(const std::string& text) { std::cout << text << std::endl; }

void Check(bool holds, const std::string& what) {
  if (!holds) throw Failure(what);
}

// The hook keeps `this` and there is only one hook, so only one object of this type should live at
// a time. The flags are read at every call: a program that is to be ended on purpose needs its
// flag cleared first, or the next wait throws.
ProgramsUnderTest::ProgramsUnderTest() {
  check_programs = [this] {
    if (simulator_meant_to_run && !simulator.running()) {
      throw Failure("the stand-in simulator ended on its own");
    }
    if (vantrel_meant_to_run && !vantrel.running()) {
      throw Failure("Vantrel ended on its own, with status " +
                    std::to_string(vantrel.WaitExit({}).value_or(-1)));
    }
  };
}

// The hook goes first: it refers to this object, and it would take the endings below for programs
// that ended on their own.
ProgramsUnderTest::~ProgramsUnderTest() {
  check_programs = [] {};
  vantrel.Terminate();
  simulator.Terminate();
}

xcb_window_t ProgramsUnderTest::StartSimulator(
    XClient& x, const fs::path& folder,
    const std::map<std::string, std::string>& env, const fs::path& log) {
  simulator = Child(folder / "fs98sim", {}, env, folder, log);
  // Set before the wait, so that a simulator that fails while starting is reported at once. The
  // wait accepts any FS98MAIN window, so one from an earlier simulator must be gone by now.
  simulator_meant_to_run = true;
  WaitFor([&] { return !x.TopLevels("FS98MAIN").empty(); },
          "the stand-in simulator's FS98MAIN window");
  const xcb_window_t window = x.TopLevels("FS98MAIN").front();
  x.Move(window, QPoint(0, 0));
  // Qt answers input only once it has seen the window mapped.
  std::this_thread::sleep_for(milliseconds(200));
  return window;
}

// Asks `done` before anything else, so a condition that already holds succeeds even with no
// patience left or a program ended. After each sleep `done` is asked again before the time is
// checked, so a condition met during the last sleep still counts.
void WaitFor(const std::function<bool()>& done, const std::string& what,
             std::chrono::seconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    check_programs();
    if (std::chrono::steady_clock::now() > give_up) {
      throw Failure("gave up waiting: " + what);
    }
    std::this_thread::sleep_for(milliseconds(25));
  }
}

// A file that cannot be opened gives no lines, so a wait may poll it before its writer has created
// it.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // std::getline reaches the end of the file only when no newline closes the line: "a\nb" gives
    // just "a" until the rest of the second line is written.
    if (in.eof()) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// For output that is already complete: unlike ReadLines it keeps a last line without a newline,
// and it leaves carriage returns in place.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// "KATL - Atlanta" gives "KATL"; a shorter caption comes back whole.
std::string Id(const std::string& caption) { return caption.substr(0, 4); }

// Reads the whole file again at each call and skips the first mark_ lines. `what` has to equal
// everything before the tab; a line without a tab counts as a note with empty text.
std::optional<std::string> Shown::Last(const std::string& what) const {
  std::optional<std::string> last;
  const std::vector<std::string> lines = ReadLines(file_);
  for (size_t i = mark_; i < lines.size(); ++i) {
    const size_t tab = lines[i].find('\t');
    if (lines[i].substr(0, tab) == what) {
      last = tab == std::string::npos ? "" : lines[i].substr(tab + 1);
    }
  }
  return last;
}

std::optional<std::string> Shown::First(const std::string& what,
                                        const std::string& start) const {
  const std::vector<std::string> lines = ReadLines(file_);
  for (size_t i = mark_; i < lines.size(); ++i) {
    // Searching backwards from position 0 can match only at the beginning of the line. An empty
    // `start` accepts any text of `what`, but the tab must be there.
    if (lines[i].rfind(what + "\t" + start, 0) == 0) {
      return lines[i].substr(what.size() + 1);
    }
  }
  return std::nullopt;
}

// Returns the latest note since the mark, so Mark has to be called before the action whose result
// is awaited; otherwise an older note ends the wait at once.
std::string Shown::WaitFor(const std::string& what, const std::string& why) {
  std::optional<std::string> text;
  // The member function hides the free one of the same name, hence the qualifier. The text is kept
  // from the try that succeeded, so the file is not read again.
  e2e::WaitFor([&] { return (text = Last(what)).has_value(); }, why);
  return *text;
}

std::string Shown::Tail(size_t count) const {
  const std::vector<std::string> lines = ReadLines(file_);
  std::string tail;
  // Sizes are unsigned, so the comparison comes before the subtraction: 30 lines with a count of
  // 12 start at 18, and 5 lines start at 0. The mark plays no part here.
  for (size_t i = lines.size() > count ? lines.size() - count : 0;
       i < lines.size(); ++i) {
    tail += "    " + lines[i] + "\n";
  }
  return tail;
}

Companion::Companion(const fs::path& folder, const fs::path& copy)
    : copy_(copy) {
  fs::remove_all(copy_);
  fs::copy(folder, copy_, fs::copy_options::recursive);
  // The call log copied along belongs to the original folder's runs and must not mix with the
  // companion's own calls.
  fs::remove(copy_ / standin::kCallLogFileName);
}

Companion::~Companion() {
  std::error_code ignored;
  // The form with an error code does not throw for file system errors, which would end the process
  // if it left a destructor.
  fs::remove_all(copy_, ignored);
}

void Companion::TakeDatabase(const fs::path& live) {
  const fs::path target = copy_ / live.filename();
  Database db(live, Database::Mode::kReadOnly);
  db.Execute("BEGIN");
  // The first read takes the shared lock the transaction then keeps.
  db.Prepare("SELECT COUNT(*) FROM Weather").Step();
  fs::copy_file(live, target, fs::copy_options::overwrite_existing);
  // Only after the copy is complete: ending the transaction earlier would let a writer change the
  // file halfway through.
  db.Execute("COMMIT");
}

void Companion::HoldAltitude(double feet) {
  // The stream is a temporary, so the file is written out and closed by the end of this statement,
  // before a later vantrelctl run reads it.
  std::ofstream(copy_ / standin::kPositionFileName, std::ios::binary)
      << standin::FormatPosition({0, 0, feet}, static_cast<long>(getpid()));
}

std::string Companion::Closest(double latitude, double longitude) const {
  const std::vector<std::string> out = Lines(
      Run({"closest", std::to_string(latitude), std::to_string(longitude)}));
  // The progress texts come before the answer, so only the last line counts.
  return out.empty() ? "" : out.back();
}

std::vector<std::string> Companion::Calls(const std::string& id) const {
  std::vector<std::string> calls;
  for (const std::string& line : Lines(Run({"apply", id}))) {
    // Keeps the update calls in their logged order and drops progress texts and other calls.
    if (line.rfind("upd_", 0) == 0) calls.push_back(line);
  }
  return calls;
}

std::string Companion::Brief(const std::string& id) const {
  const std::vector<std::string> out = Lines(Run({"brief", id}));
  return out.empty() ? "" : out.back();
}

std::string Companion::Run(const std::vector<std::string>& args) const {
  return RunAndRead(copy_ / "vantrelctl", args);
}

std::string Diagnosis(const Shown* shown, const fs::path& logs) {
  std::string text;
  // `shown` may be null, for a failure that comes before there is anything to read.
  if (shown) text += "  Last texts Vantrel showed:\n" + shown->Tail(12);
  for (const char* log : {"Vantrel.log", "fs98sim.log", "fs98sim-again.log"}) {
    // A log that was never written gives its heading with no lines below it.
    const std::vector<std::string> lines = ReadLines(logs / log);
    text += std::string("  ") + log + ":\n";
    for (size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size();
         ++i) {
      text += "    " + lines[i] + "\n";
    }
  }
  return text;
}

std::map<std::string, std::string> ProgramEnvironment(
    const std::string& display, const fs::path& shown,
    const std::string& tracking_ms) {
  return {{"DISPLAY", display},
          {"QT_QPA_PLATFORM", "xcb"},
          {"VANTREL_TRACKING_MS", tracking_ms},
          {"VANTREL_SHOWN_FILE", shown.string()}};
}

ScratchCopy MakeScratchCopy(const fs::path& app) {
  const fs::path base = fs::temp_directory_path() / "vantrel-e2e-XXXXXX";
  std::string pattern = base.string();
  // mkdtemp replaces the X characters in place, so it needs a writable string, which afterwards
  // holds the name of the new folder.
  if (mkdtemp(pattern.data()) == nullptr) throw Failure("no scratch folder");
  ScratchCopy scratch{pattern, fs::path(pattern) / "app"};
  fs::copy(app, scratch.folder,
           fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // What the copy may carry from the build folder's own use.
  for (const char* stale : {"tessmet.log", "fs98sim.pos", "vantrel.cfg",
                            "tolm.txt", "tolmdb.mdb-wal", "tolmdb.mdb-shm"}) {
    // A name that is not there is no error. The database itself stays; only the files beside it
    // go.
    fs::remove(scratch.folder / stale);
  }
  return scratch;
}

std::set<xcb_window_t> VantrelWindows(const XClient& x) {
  const std::vector<xcb_window_t> windows = x.TopLevels("Vantrel");
  return {windows.begin(), windows.end()};
}

// `known` must be read before the click that opens the window, or the new window counts as known
// and the wait runs out. If several new windows qualify, the one with the highest ID is returned.
xcb_window_t WaitForNewWindow(const XClient& x,
                              const std::set<xcb_window_t>& known,
                              const std::string& what) {
  xcb_window_t found = 0;
  WaitFor(
      [&] {
        // Titled windows only: a completer's or a tool tip's popup has none.
        for (const xcb_window_t window : VantrelWindows(x)) {
          if (known.count(window) == 0 && !x.Title(window).empty()) {
            found = window;
          }
        }
        return found != 0;
      },
      what);
  // Qt answers input only once it has seen the window mapped; a person
  // takes longer than this to start typing.
  std::this_thread::sleep_for(milliseconds(200));
  return found;
}

xcb_window_t EmbedStrip(XClient& x, xcb_window_t main_window,
                        xcb_window_t sim_window) {
  // Children already there are ruled out, so a strip embedded before this click is not taken for
  // the new one.
  const std::vector<xcb_window_t> before = x.Children(sim_window);
  x.Click(main_window, kWeatherWindow);
  xcb_window_t strip = 0;
  WaitFor(
      [&] {
        for (const xcb_window_t child : x.Children(sim_window)) {
          const QRect area = x.Geometry(child);
          if (x.Viewable(child) && area.width() == kStripWidth &&
              area.height() == kStripHeight &&
              std::find(before.begin(), before.end(), child) == before.end()) {
            strip = child;
            return true;
          }
        }
        return false;
      },
      "the strip among the FS98MAIN window's children");
  Check(x.Parent(strip) == sim_window, "the strip's parent");
  return strip;
}

xcb_window_t GetNow(XClient& x, xcb_window_t main_window) {
  const std::set<xcb_window_t> before = VantrelWindows(x);
  x.Click(main_window, kAuto);
  const xcb_window_t window =
      WaitForNewWindow(x, before, "the download window");
  // Brought to the top so that the clicks land on it and not on a window covering it.
  x.Raise(window);
  x.Click(window, kFirstLink);
  x.Click(window, kGetNow);
  WaitFor([&] { return !x.Viewable(window); },
          "the download window to go away after \"Get Now!\"");
  return window;
}

}  // namespace vantrel::e2e
