// The whole road of a METAR file, driven from outside: a private X server,
// the stand-in simulator near London Heathrow, and the real Vantrel from a
// scratch copy of the program folder, worked with the mouse and the keyboard
// through the X server. Each step is told in plain words and checked against
// what a pilot would see; the end-to-end test and the demo of scripts/run
// are this same program.
//
// Usage: e2e_drive APP_FOLDER SCREENSHOT_FOLDER
// Exit status 0 when every check held.
#include <QHashFunctions>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "driving.h"
#include "e2e/x_client.h"
#include "processes.h"
#include "testing/loopback_http_server.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The scenario. The aircraft starts just east of London Heathrow; twenty
// presses of Shift+Down and thirty of Shift+Right (a tenth of a degree each)
// take it near Paris Charles de Gaulle.
constexpr double kStartLatitude = 51.45;
// West is negative: Degrees prints this one as 0.40W.
constexpr double kStartLongitude = -0.40;
// Twenty presses of a tenth of a degree give 51.45 - 2.0 = 49.45 north, and the thirty below give
// -0.40 + 3.0 = 2.60 east. FlyToParis works out its target from these same constants.
constexpr int kPressesSouth = 20;
constexpr int kPressesEast = 30;
// LoadSample and FlyToParis compare these two with the companion's answer, so a change to the
// start, the presses or the sample weather may need a change here too.
constexpr const char* kFirstStation = "EGLL";
constexpr const char* kSecondStation = "LFPG";
// The tracking timer's interval for the run, instead of 30 seconds.
constexpr const char* kTrackingMs = "1000";
// The downloaded file: newer reports, none from Charles de Gaulle, so the
// closest station with weather becomes Le Bourget.
constexpr const char* kDownloadedStation = "LFPB";
// Download compares tolm.txt with the whole of this text, line ends included.
constexpr const char* kDownloaded =
    "2026/12/16 17:00\r\n"
    "LFPB 161700Z 20012KT 9999 -RA BKN015 OVC040 11/09 Q1006\r\n"
    "EGLL 161650Z 23018G28KT 8000 -RA BKN010 OVC025 11/10 Q1004\r\n"
    "KATL 161652Z 20008KT 10SM BKN040 24/12 A2990\r\n";

// The strip: keys in its black area, which starts 2 pixels in.
const QRect kTickerRow(2, 2, 232, 16);

// Gives a point on a letter's key. The letters stand in two rows of 13 below the ticker row: index
// % 13 picks the column and index / 13 the row. K is 10, so its point is (2 + 149 + 7, 2 + 16 + 8)
// = (158, 26); T is 19, column 6 of the second row, so (99, 42). The letter must be a capital from
// A to Z, because the table is read without a check.
QPoint StripKey(char letter) {
  static const int kLefts[] = {0,   15,  30,  45,  60,  75, 90,
                               104, 119, 134, 149, 163, 178};
  const int index = letter - 'A';
  return QPoint(2 + kLefts[index % 13] + 7, 2 + 16 * (1 + index / 13) + 8);
}
// Built like a StripKey point: Send is in the row of N to Z, so this is (214, 42).
const QPoint kSendKey(2 + 193 + 19, 2 + 32 + 8);

// The fields stand in the order in which fs98sim.pos holds them; north and east are positive.
struct Position {
  double latitude = 0, longitude = 0, altitude = 0;
};

// A text with fewer than three numbers gives no position rather than an error, so the wait in
// FlyToParis simply looks again.
std::optional<Position> ReadPosition(const fs::path& folder) {
  std::istringstream in(ReadAll(folder / "fs98sim.pos"));
  Position p;
  if (in >> p.latitude >> p.longitude >> p.altitude) return p;
  return std::nullopt;
}

// Writes the sign as a letter: 51.45 and -0.40 become "51.45N 0.40W". Zero counts as north and
// east.
std::string Degrees(double latitude, double longitude) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%s %.2f%s", std::abs(latitude),
                latitude >= 0 ? "N" : "S", std::abs(longitude),
                longitude >= 0 ? "E" : "W");
  return text;
}

// One pixel is enough. The limits accept darker and lighter shades of cyan but not white, whose
// red is too high, nor black. WatchScroll uses this to pass over ticker rows without such text.
bool HasCyan(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qRed(pixel) < 100 && qGreen(pixel) > 150 && qBlue(pixel) > 150) {
        return true;
      }
    }
  }
  return false;
}

// Holds what the steps of one run hand to each other: the folders, the window ids, the aircraft's
// last place and the running programs. A step that fails leaves Go as an exception, and the object
// then still answers Diagnosis and folder.
class Run {
 public:
  Run(fs::path app, fs::path shots)
      : app_(std::move(app)), shots_(std::move(shots)) {}

  void Go();
  // The member hides the free function of the same name, hence the e2e:: in front. The pointer is
  // null when the run failed before PrepareFolder made shown_.
  std::string Diagnosis() const { return e2e::Diagnosis(shown_.get(), logs_); }
  // Empty until PrepareFolder has run. Its parent is what main prints after a failure and removes
  // after a success.
  const fs::path& folder() const { return folder_; }

 private:
  void PrepareFolder();
  void StartSimulator();
  void StartVantrel();
  void SetScrollRate();
  void LoadSample();
  // Presses "Weather Window" and finds the strip in the simulator's window;
  // says so when `tell`.
  void EmbedStrip(bool tell = true);
  void FlyToParis();
  void BriefAtlanta();
  void RestartSimulator();
  void Download();
  void Close();

  // Waits for a station switch noted since the last mark: the Closest
  // caption the companion expects and the station's calls in the log after
  // `calls_before` lines.
  void CheckSwitch(const std::string& caption,
                   const std::vector<std::string>& calls, size_t calls_before);
  // Waits for the scroll that began since the last mark to end, checking
  // that the strip's ticker row moved meanwhile; saves a picture of the
  // simulator window mid-scroll when `shot` names one.
  void WatchScroll(const std::string& shot = {});
  // A step takes this count before it acts, so that CheckSwitch can judge only the lines added
  // since.
  size_t LoggedCalls() const {
    return ReadLines(folder_ / "tessmet.log").size();
  }
  void Save(xcb_window_t window, const std::string& name);

  // folder_ is the program folder inside the scratch copy and logs_ the scratch root. The
  // programs' output and the companion's own folder go to the root, which keeps them out of the
  // program folder.
  fs::path app_, shots_, folder_, logs_;
  std::unique_ptr<PrivateXServer> x_server_;
  std::unique_ptr<XClient> x_;
  std::unique_ptr<testing::LoopbackHttpServer> http_;
  std::unique_ptr<Shown> shown_;
  // A restart of the simulator replaces sim_window_ and strip_; main_window_ stays the same until
  // Close.
  xcb_window_t sim_window_ = 0, main_window_ = 0, strip_ = 0;
  // Set at the end of FlyToParis and used again by Download, which asks for the station closest to
  // the same place.
  Position moved_;
  std::vector<std::string> saved_;
  // Declared last and so destroyed first, before the HTTP server, the X client and the X server
  // that the programs use.
  ProgramsUnderTest programs_;
};

// The order matters. PrepareFolder sets the paths and shown_ that every later step uses, the X
// server must run before anything connects to it, and StartVantrel places its window by the
// simulator's. The keypad clicks of BriefAtlanta need the strip that EmbedStrip found.
void Run::Go() {
  PrepareFolder();
  x_server_ = std::make_unique<PrivateXServer>(logs_ / "Xvfb.log");
  x_ = std::make_unique<XClient>(x_server_->display());
  Say("1. Started a private X server (Xvfb) on display " +
      x_server_->display() + ".");
  StartSimulator();
  StartVantrel();
  SetScrollRate();
  LoadSample();
  EmbedStrip();
  FlyToParis();
  BriefAtlanta();
  RestartSimulator();
  Download();
  Close();
  Say("Screenshots:");
  for (const std::string& name : saved_) Say("   " + (shots_ / name).string());
}

// Puts in place what the programs will read before either of them starts.
void Run::PrepareFolder() {
  const ScratchCopy scratch = MakeScratchCopy(app_);
  folder_ = scratch.folder;
  logs_ = scratch.root;
  http_ = std::make_unique<testing::LoopbackHttpServer>();
  // The answer is set before the address is written down, so a request can't come before there is
  // something to send.
  http_->Answer("/metar.txt", 200, kDownloaded);
  // Opening the stream empties the copied file, so the local server is the only link listed. The
  // stream is a temporary and closes at the end of the statement, which leaves the file complete
  // on disk.
  std::ofstream(folder_ / "metlinks.txt", std::ios::binary)
      << http_->Url("/metar.txt") << "\r\n";
  std::ofstream(folder_ / "fs98sim.pos", std::ios::binary)
      << kStartLatitude << " " << kStartLongitude << " 2000\n";
  // Made before the programs start, because the path of its file goes into their environment.
  shown_ = std::make_unique<Shown>(logs_ / "shown.txt");
  fs::create_directories(shots_);
}

void Run::StartSimulator() {
  // The environment carries the private display, the file for the shown texts and the short
  // tracking interval. Vantrel gets the same three.
  sim_window_ = programs_.StartSimulator(
      *x_, folder_,
      ProgramEnvironment(x_server_->display(), shown_->file(), kTrackingMs),
      logs_ / "fs98sim.log");
  Say("2. Started the stand-in simulator fs98sim from a scratch copy of the "
      "program folder (" +
      folder_.string() +
      "). Its window has the X11 class "
      "FS98MAIN; the aircraft is at " +
      Degrees(kStartLatitude, kStartLongitude) + ", beside London Heathrow.");
}

void Run::StartVantrel() {
  programs_.vantrel = Child(
      folder_ / "Vantrel", {},
      ProgramEnvironment(x_server_->display(), shown_->file(), kTrackingMs),
      fs::temp_directory_path(), logs_ / "Vantrel.log");
  // Close clears this before it asks the window to close, so the flag tells a wanted end from an
  // unwanted one.
  programs_.vantrel_meant_to_run = true;
  // The empty set says that no window of Vantrel is known yet, so the first to appear is taken as
  // the main window.
  main_window_ = WaitForNewWindow(*x_, {}, "Vantrel's main window");
  Check(x_->Title(main_window_) == "Vantrel",
        "the main window's title is " + Quote(x_->Title(main_window_)));
  // Clicks and keys follow soon after, so the run waits here until the program says it has
  // finished starting.
  WaitFor([&] { return shown_->Last("Status") == "Ready..."; },
          "Vantrel's status line to say \"Ready...\"");
  // Below the simulator's window, so that neither hides the other.
  const QRect sim = x_->Geometry(sim_window_);
  x_->Move(main_window_, QPoint(20, sim.bottom() + 40));
  Say("3. Started Vantrel from the same folder, as a pilot does (no command "
      "line). Its status line says \"Ready...\".");
}

void Run::SetScrollRate() {
  x_->Focus(main_window_);
  x_->Click(main_window_, kRateBox);
  // Home and Delete take away the first character, and the 1 is typed in its place. Close reads
  // the rate back from vantrel.cfg and expects exactly 1.
  x_->Key(kHome);
  x_->Key(kDelete);
  x_->Type("1");
  Say("4. Typed 1 into the scroll Rate box: one millisecond a pixel, the "
      "fastest ticker.");
}

void Run::LoadSample() {
  // Marked before the click: texts from earlier steps then can't satisfy the waits below, and a
  // quick answer to the click isn't missed.
  shown_->Mark();
  // The dialog is recognized as the window that isn't in this set.
  const std::set<xcb_window_t> before = VantrelWindows(*x_);
  x_->Click(main_window_, kLoadMetarFile);
  const std::string dialog_folder =
      shown_->WaitFor("File dialog", "the file dialog");
  const xcb_window_t dialog =
      WaitForNewWindow(*x_, before, "the file dialog window");
  x_->Focus(dialog);
  x_->Type("sample.txt");
  x_->Key(kReturn);
  Say("5. Pressed \"Load Metar File\": the file dialog opened in " +
      dialog_folder + "; typed sample.txt and pressed Enter.");

  const std::string question =
      shown_->WaitFor("Question", "Vantrel's question before the load");
  // The dialog joins the known windows because it may still be there when the question appears,
  // and would otherwise be taken for it.
  std::set<xcb_window_t> known = before;
  known.insert(dialog);
  const xcb_window_t box =
      WaitForNewWindow(*x_, known, "the question's window");
  x_->Focus(box);
  // The two flags after the key are Shift and Alt.
  x_->Key('y', false, true);
  Say("6. Vantrel asked " + Quote(question) + "; answered Yes (Alt+Y).");

  // The load ends with "Done Processing ..."; the tracking step's texts may
  // replace that one before the label shows it, on a busy machine.
  std::optional<std::string> done;
  // Either text ends the wait. If only the second was seen, done stays empty and step 7 leaves the
  // quotation out.
  WaitFor(
      [&] {
        done = shown_->First("Status", "Done Processing");
        return done || shown_->First("Status", "Weather Engine Active");
      },
      "the load to end", seconds(60));
  Say("7. Vantrel loaded sample.txt" +
      (done ? ": its status line said " + Quote(*done) : std::string()) + ".");

  const std::string caption = shown_->WaitFor("Closest", "a closest station");
  // The companion works out separately what Vantrel should show and send. It is made only after
  // the load, so that its answers rest on the loaded weather.
  Companion companion(folder_, logs_ / "check");
  const std::string expected =
      companion.Closest(kStartLatitude, kStartLongitude);
  // This tests the scenario rather than Vantrel: if the sample no longer makes this station the
  // closest, the run stops here with a clear reason.
  Check(Id(expected) == kFirstStation, "the companion finds " +
                                           Quote(expected) + " closest, not " +
                                           kFirstStation);
  const std::vector<std::string> calls = companion.Calls(kFirstStation);
  // With 0 the whole log has to be these calls, so anything sent before the load fails the check
  // too.
  CheckSwitch(expected, calls, 0);
  Say("8. The Closest line shows " + Quote(caption) +
      ", and tessmet.log holds that station's " + std::to_string(calls.size()) +
      " weather calls, in the order the stand-in simulator takes them:");
  for (const std::string& call : calls) Say("      " + call);
  Save(main_window_, "vantrel-window.png");
}

// First the caption must settle on the expected station, then the log must have grown by enough
// lines, and only then are the lines compared. With 12 lines before and 8 calls expected, it waits
// for 20 lines and compares everything from the 13th on.
void Run::CheckSwitch(const std::string& caption,
                      const std::vector<std::string>& calls,
                      size_t calls_before) {
  WaitFor([&] { return shown_->Last("Closest") == caption; },
          "the Closest line to show " + Quote(caption));
  // An empty list would let the wait below succeed at once and prove nothing.
  Check(!calls.empty(), "the companion sends no calls for " + Id(caption));
  WaitFor([&] { return LoggedCalls() >= calls_before + calls.size(); },
          "the calls of " + Id(caption) + " in tessmet.log");
  const std::vector<std::string> logged = ReadLines(folder_ / "tessmet.log");
  // The wait has seen at least calls_before lines, so the start of this range lies within the log.
  const std::vector<std::string> sent(
      logged.begin() + static_cast<long>(calls_before), logged.end());
  // Compares number and order as well as text, so an extra, missing or swapped call fails. Both
  // lists go into the message, since the texts alone show where they part.
  if (sent != calls) {
    std::string both = "tessmet.log does not hold the calls of " + Id(caption) +
                       ".\n  expected:\n";
    for (const std::string& call : calls) both += "    " + call + "\n";
    both += "  logged:\n";
    for (const std::string& call : sent) both += "    " + call + "\n";
    throw Failure(both);
  }
}

void Run::EmbedStrip(bool tell) {
  // The member hides the free function, hence the e2e::. The id is stored afresh each time,
  // because a restarted simulator gets its strip in a new window.
  strip_ = e2e::EmbedStrip(*x_, main_window_, sim_window_);
  if (!tell) return;
  char ids[128];
  std::snprintf(ids, sizeof ids, "window 0x%x, %dx%d, class %s",
                static_cast<unsigned>(strip_), kStripWidth, kStripHeight,
                x_->Class(strip_).c_str());
  Say(std::string("9. Pressed \"Weather Window\": the ticker strip (") + ids +
      ") is now a child of the simulator's FS98MAIN window in the X11 window "
      "tree.");
}

void Run::FlyToParis() {
  shown_->Mark();
  // Counted before the first key, because the tracking timer keeps running and may send calls
  // while the aircraft is still moving.
  const size_t calls_before = LoggedCalls();
  x_->Focus(sim_window_);
  for (int i = 0; i < kPressesSouth; ++i) x_->Key(kDown, true);
  for (int i = 0; i < kPressesEast; ++i) x_->Key(kRight, true);
  const double latitude = kStartLatitude - 0.1 * kPressesSouth;
  const double longitude = kStartLongitude + 0.1 * kPressesEast;
  WaitFor(
      [&] {
        // The simulator's position is read from its file and compared with a small tolerance,
        // since sums of tenths are rarely exact in binary. One millionth of a degree is far below
        // the tenth that a single lost press would leave.
        const std::optional<Position> now = ReadPosition(folder_);
        return now && std::abs(now->latitude - latitude) < 1e-6 &&
               std::abs(now->longitude - longitude) < 1e-6;
      },
      "the simulator to publish the new position");
  moved_ = *ReadPosition(folder_);
  Say("10. Flew the aircraft in the simulator with the arrow keys (Shift: a "
      "tenth of a degree a press) to " +
      Degrees(moved_.latitude, moved_.longitude) + "; fs98sim.pos says so.");

  Companion companion(folder_, logs_ / "check");
  const std::string expected =
      companion.Closest(moved_.latitude, moved_.longitude);
  Check(Id(expected) == kSecondStation, "the companion finds " +
                                            Quote(expected) + " closest, not " +
                                            kSecondStation);
  CheckSwitch(expected, companion.Calls(kSecondStation), calls_before);
  Say("11. At the next tick of the tracking timer (" +
      std::string(kTrackingMs) +
      " ms for this run, VANTREL_TRACKING_MS) Vantrel switched to " +
      Quote(expected) + " and sent its weather to the simulator.");
  const std::string ticker = shown_->WaitFor("Ticker", "the new briefing");
  // The briefing must match the companion's word for word.
  Check(ticker == companion.Brief(kSecondStation),
        "the strip scrolls " + Quote(ticker));
  WatchScroll();
  Say("12. The strip in the simulator window scrolled " + Id(expected) +
      "'s briefing: " + Quote(ticker));
}

// The caller must set the mark before it starts the scroll, because this method sets none and an
// older "Ticker done" would end the wait at once. Each look at the row does three things: it notes
// the picture, takes the screenshot when it is due, and tests for the end.
void Run::WatchScroll(const std::string& shot) {
  std::set<size_t> rows;  // the pictures seen, by a hash of their pixels
  // Without a file name the picture counts as saved already, so none is taken.
  bool saved = shot.empty();
  std::optional<std::chrono::steady_clock::time_point> moving_since;
  QImage first;
  WaitFor(
      [&] {
        // Only the ticker row is cut out, so that changes on the keypad below it don't pass for
        // movement.
        const QImage row = x_->Grab(strip_).copy(kTickerRow);
        if (!row.isNull() && HasCyan(row)) {
          if (first.isNull()) first = row;
          // Movement begins with the first row that differs from the first one seen, and the time
          // for the screenshot runs from there.
          if (row != first && !moving_since) {
            moving_since = std::chrono::steady_clock::now();
          }
          // The set keeps hashes instead of images: a row seen twice counts once, and a long
          // scroll costs little memory.
          rows.insert(qHashBits(row.constBits(),
                                static_cast<size_t>(row.sizeInBytes())));
        }
        // Half a second of movement brings the text well into the row before the picture is taken.
        if (!saved && moving_since &&
            std::chrono::steady_clock::now() - *moving_since >
                milliseconds(500)) {
          Save(sim_window_, shot);
          saved = true;
        }
        return shown_->Last("Ticker done").has_value();
      },
      "the scroll to end", seconds(60));
  // Three different rows are asked for, so a single change, such as text that appears and then
  // stands still, is not taken for a scroll.
  Check(rows.size() >= 3, "the ticker row showed " +
                              std::to_string(rows.size()) +
                              " different pictures during the scroll");
}

void Run::BriefAtlanta() {
  for (const char key : std::string("KATL")) x_->Click(strip_, StripKey(key));
  // The typed letters are given a moment to be drawn before the picture is taken.
  std::this_thread::sleep_for(milliseconds(300));
  Save(sim_window_, "strip-in-simulator.png");
  // Marked after the letters but before Send, so the waits see only the briefing that Send starts.
  shown_->Mark();
  x_->Click(strip_, kSendKey);
  const std::string ticker = shown_->WaitFor("Ticker", "KATL's briefing");
  Companion companion(folder_, logs_ / "check");
  Check(ticker == companion.Brief("KATL"),
        "the strip scrolls " + Quote(ticker));
  WatchScroll("strip-scrolling.png");
  Say("13. Clicked K A T L Send on the strip's keypad: the strip scrolled "
      "KATL's briefing: " +
      Quote(ticker));
}

// The pilot closes the simulator and starts it again: the strip comes back
// into the new window with one press of "Weather Window" and scrolls there.
void Run::RestartSimulator() {
  shown_->Mark();
  programs_.simulator_meant_to_run = false;  // its end is asked for now
  x_->AskToClose(sim_window_);
  // No value means that the program was still running after 20 seconds.
  const std::optional<int> status = programs_.simulator.WaitExit(seconds(20));
  Check(status.has_value(),
        "the simulator did not end when its window was closed");
  const std::string closed =
      "The simulator window closed; press Weather Window when it is back";
  // The tracking tick's "No simulator position" follows it within a second.
  WaitFor([&] { return shown_->First("Status", closed).has_value(); },
          "Vantrel's status line to say " + Quote(closed));
  Say("14. Closed the simulator's window: fs98sim ended, and Vantrel's "
      "status line says " +
      Quote(closed) + ".");

  // The second start gets a log of its own, so the output of the first is kept.
  sim_window_ = programs_.StartSimulator(
      *x_, folder_,
      ProgramEnvironment(x_server_->display(), shown_->file(), kTrackingMs),
      logs_ / "fs98sim-again.log");
  // Not told, because the text of step 9 would otherwise appear a second time; step 15 reports it
  // instead.
  EmbedStrip(/*tell=*/false);
  Say("15. Started fs98sim again and pressed \"Weather Window\" once: the "
      "strip (window 0x" +
      QString::number(strip_, 16).toStdString() +
      ") is a child of the new FS98MAIN window.");

  shown_->Mark();
  // No letters are typed first, so Vantrel has to choose the closest station itself.
  x_->Click(strip_, kSendKey);
  const std::string ticker =
      shown_->WaitFor("Ticker", "the closest station's briefing");
  Companion companion(folder_, logs_ / "check");
  // This also shows that the new simulator came back at the place flown to, not at the starting
  // point beside Heathrow.
  Check(ticker == companion.Brief(kSecondStation),
        "the strip scrolls " + Quote(ticker));
  WatchScroll();
  Say("16. Send alone on the strip's keypad: the strip in the new window "
      "scrolled the briefing of the station closest to the aircraft, " +
      std::string(kSecondStation) + ": " + Quote(ticker));
}

void Run::Download() {
  shown_->Mark();
  const size_t calls_before = LoggedCalls();
  // GetNow does the whole walk through the download window and gives back its id, which the title
  // check uses.
  const xcb_window_t window = GetNow(*x_, main_window_);
  Check(x_->Title(window) == "Auto Metar Download",
        "the download window's title is " + Quote(x_->Title(window)));
  Say("17. Clicked \"Auto\": the download window lists " +
      http_->Url("/metar.txt") +
      " (a server on this machine); picked it and pressed \"Get Now!\".");
  WaitFor(
      [&] {
        // A failed download shows up as this text. Throwing here ends the run at once with the
        // reason, instead of after a minute with only a timeout.
        if (const auto why = shown_->Last("Status tip")) {
          throw Failure("the download failed: " + *why);
        }
        // The end of the scroll comes after the fetch and the load, so the checks below read
        // finished results.
        return shown_->Last("Ticker done").has_value();
      },
      "the downloaded weather's briefing to scroll", seconds(60));
  Check(ReadAll(folder_ / "tolm.txt") == kDownloaded,
        "tolm.txt holds what the server sent");
  const std::optional<std::string> status =
      shown_->First("Status", "Done Processing");
  Companion companion(folder_, logs_ / "check");
  const std::string expected =
      companion.Closest(moved_.latitude, moved_.longitude);
  Check(Id(expected) == kDownloadedStation,
        "after the download the companion finds " + Quote(expected));
  CheckSwitch(expected, companion.Calls(kDownloadedStation), calls_before);
  // A short load's last text may be replaced before the label shows it.
  const std::string told =
      status ? " (status line: " + Quote(*status) + ")" : std::string();
  Say("18. Vantrel fetched it into tolm.txt and loaded it" + told +
      ". The download merged its reports into the weather: Charles de "
      "Gaulle's report of 1200Z is more than 4 hours older than the newest "
      "(1700Z), so it went, and the closest station is now " +
      Quote(expected) +
      ", whose weather went to the simulator and whose "
      "briefing scrolled.");
}

void Run::Close() {
  programs_.vantrel_meant_to_run = false;
  x_->AskToClose(main_window_);
  const std::optional<int> status = programs_.vantrel.WaitExit(seconds(20));
  Check(status.has_value(), "Vantrel did not end when its window was closed");
  // The value can be read because the check above has ruled out a program that is still running.
  Check(*status == 0, "Vantrel ended with status " + std::to_string(*status));
  const std::string settings = ReadAll(folder_ / "vantrel.cfg");
  // The first line is the rate typed in SetScrollRate; no step of this run changes the other two
  // settings.
  Check(settings == "1\r\n1\r\n30\r\n", "vantrel.cfg holds " + Quote(settings));
  Say("19. Closed Vantrel's window: it wrote vantrel.cfg (rate 1, Optimize "
      "on, 30 minutes between downloads) and ended.");
}

// The dither flags map each pixel to a near palette colour without dot patterns, which would blur
// small text. The name is noted only after the file was written, so the list at the end of Go
// holds real files.
void Run::Save(xcb_window_t window, const std::string& name) {
  // A window's few colours fit a palette, which keeps the file small.
  const QImage picture = x_->Grab(window).convertToFormat(
      QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  Check(!picture.isNull() &&
            picture.save(QString::fromStdString((shots_ / name).string())),
        "cannot save " + name);
  saved_.push_back(name);
}

}  // namespace
}  // namespace vantrel::e2e

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // Wrong usage ends with 2, which a caller can tell from the 1 of a failed check.
  if (argc != 3) {
    std::cerr << "usage: e2e_drive APP_FOLDER SCREENSHOT_FOLDER\n";
    return 2;
  }
  // Absolute paths let the printed locations stand on their own. The object lives outside the try
  // block, so that the handler can still ask it for the diagnosis and the folder.
  vantrel::e2e::Run run{fs::absolute(argv[1]), fs::absolute(argv[2])};
  try {
    run.Go();
  } catch (const std::exception& error) {
    std::cout << "FAILED: " << error.what() << "\n"
              << run.Diagnosis()
              << "  The scratch folder is kept: " << run.folder().parent_path()
              << std::endl;
    return 1;
  }
  std::error_code ignored;
  // The form with an error code doesn't throw, so a folder that can't be removed doesn't turn a
  // passed run into a failed one.
  fs::remove_all(run.folder().parent_path(), ignored);
  return 0;
}
