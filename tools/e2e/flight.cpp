#include "flight.h"

#include <sys/stat.h>

#include <QPoint>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <thread>

#include "call_log.h"
#include "core/folder_lock.h"
#include "core/message_log.h"
#include "download/part_file.h"
#include "program/program_settings.h"
#include "weatherdb/schema.h"

namespace vantrel::e2e {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr double kAltitude = 2000;  // feet: below the flight levels
constexpr milliseconds kStepPeriod(1500);
// Press 0 belongs to TakeOff. In the cruise, press n is due at 60 + (n - 1) * 90 seconds: at 60,
// 150, 240 and so on.
constexpr seconds kFirstPress(60);
constexpr seconds kPressPeriod(90);
constexpr seconds kAllowance(5);  // after a change, beyond one tracking period
// A gap of exactly this length already fails the flight.
constexpr milliseconds kLongestGap(250);
// Measured against the memory at kGrowthFrom: 100 MB there may become 120 MB at the end, but no
// more.
constexpr double kGrowthAllowed = 1.2;
constexpr int kGrowthFrom = 5 * 60;  // seconds into the flight
constexpr const char* kPath = "/metar.txt";

std::tm UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return utc;
}

// Takes kilobytes of 1024 bytes: 2048 gives "2.0 MB".
std::string Megabytes(long kb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kb) / 1024);
  return text;
}

}  // namespace

// Two stamps differ when the inode, the size or the time of change differs. The inode tells a file
// that was replaced under the same name, even by one of equal size. A file that can't be examined,
// such as a missing one, gives no stamp.
std::optional<FileStamp> StampOf(const fs::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{info.st_ino, info.st_size, info.st_mtim.tv_sec,
                   info.st_mtim.tv_nsec};
}

bool Flight::Go() {
  Prepare();
  x_server_ = std::make_unique<PrivateXServer>(scratch_.root / "Xvfb.log");
  x_ = std::make_unique<XClient>(x_server_->display());
  StartSimulator("fs98sim.log");
  StartVantrel();
  TakeOff();
  Cruise();
  Land();
  return Summary();
}

void Flight::Prepare() {
  scratch_ = MakeScratchCopy(options_.app);
  const fs::path& folder = scratch_.folder;
  // The companion's copy, before any program has run in the folder.
  companion_ =
      std::make_unique<Companion>(folder, scratch_.root / "expectation");
  // One altitude serves the whole flight, because Move changes only latitude and longitude.
  companion_->HoldAltitude(kAltitude);
  for (const char* custom : {"temps.txt", "winds.txt"}) {
    // With such a file Vantrel could rightly send something the companion doesn't expect, and the
    // flight would count it as wrong weather.
    Check(!fs::exists(folder / custom),
          std::string("the program folder holds ") + custom +
              ", whose overrides the companion leaves out");
  }
  http_ = std::make_unique<testing::LoopbackHttpServer>();
  std::ofstream(folder / "metlinks.txt", std::ios::binary)
      << http_->Url(kPath) << "\r\n";
  // The route holds whole hundredths of a degree, so 5145 would stand for 51.45.
  const RouteStation& first = Route().front();
  // As an earlier simulator left it: where the next one starts.
  std::ofstream(folder / standin::kPositionFileName, std::ios::binary)
      << first.latitude / 100.0 << " " << first.longitude / 100.0 << " "
      << kAltitude << "\n";
  shown_ = std::make_unique<Shown>(scratch_.root / "shown.txt");
  held_ = std::make_unique<HeldWeather>(folder / standin::kCallLogFileName);
  // Taken after the files above were written, so that Land doesn't report them as left behind.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files_before_.insert(entry.path().filename());
  }
}

void Flight::StartSimulator(const std::string& log) {
  sim_window_ = programs_.StartSimulator(*x_, scratch_.folder, Environment(),
                                         scratch_.root / log);
}

void Flight::StartVantrel() {
  programs_.vantrel =
      Child(scratch_.folder / "Vantrel", {}, Environment(),
            fs::temp_directory_path(), scratch_.root / "Vantrel.log");
  programs_.vantrel_meant_to_run = true;
  main_window_ = WaitForNewWindow(*x_, {}, "Vantrel's main window");
  // Whatever the first status text says, it shows that the window is up and its texts are being
  // noted.
  WaitFor([&] { return shown_->Last("Status").has_value(); },
          "Vantrel's first status text");
  const QRect sim = x_->Geometry(sim_window_);
  x_->Move(main_window_, QPoint(20, sim.bottom() + 40));
  // The pings run from here until Land, so the longest gap covers the take-off as well as the
  // cruise.
  ping_ = std::make_unique<WindowPing>(x_server_->display(), main_window_);
}

// The first download loads the weather; then the strip goes into the
// simulator's window.
void Flight::TakeOff() {
  // Gives the first press a time to count from. Cruise sets start_ again, so the seconds of the
  // flight begin there.
  start_ = Clock::now();
  PressGetNow(0);
  // Each look also tests for the finished download, since nothing else calls WatchDownloads before
  // the cruise.
  WaitFor(
      [&] {
        WatchDownloads(0);
        return presses_.front().taken.has_value();
      },
      "the first download to be loaded into tolm.txt", seconds(60));
  EmbedStrip(*x_, main_window_, sim_window_);
  Say("Scratch folder: " + scratch_.root.string());
  Say("Weather loaded from " + http_->Url(kPath) +
      " and the strip put into the simulator's window; flying for " +
      std::to_string(options_.minutes) + " minutes, tracking every " +
      std::to_string(options_.tracking_ms) + " ms.");
}

// A single loop does everything in turn, so a slow action delays the others; the code below
// decides for each of them what happens to the time lost.
void Flight::Cruise() {
  const std::vector<Step> steps = StepsOfLoop();
  start_ = Clock::now();
  changed_at_ = start_;
  const auto length = seconds(options_.minutes * 60);
  // Half-way, and clear of the presses of "Get Now!".
  const auto restart_at = seconds(options_.minutes * 30 + 30);
  bool restarted = false;
  int press = 1;
  size_t step = 0;
  int second = 0;
  Clock::time_point next_step = start_ + kStepPeriod;
  // Vantrel's processor use is taken here and after the loop, so the work of starting and of the
  // first load stays out of the figure.
  use_at_start_ = UseOf(programs_.vantrel.pid());
  while (Clock::now() < start_ + length) {
    const Clock::time_point now = Clock::now();
    if (!restarted && now >= start_ + restart_at) {
      RestartSimulator(second);
      restarted = true;
      // The steps missed during the restart are dropped, not made up.
      next_step = Clock::now() + kStepPeriod;
    }
    if (now >= start_ + kFirstPress + (press - 1) * kPressPeriod) {
      PressGetNow(press++);
    }
    if (now >= next_step) {
      // The remainder starts the loop of steps over when its end is reached.
      Move(steps[step++ % steps.size()]);
      // Normally the next step is due 1.5 seconds after the last one was due, which keeps the pace
      // even. After a delay it is due at once but only once: due at 30.0 and reached at 34.0 gives
      // 34.0, not 31.5, so no burst of late steps follows.
      next_step = std::max(next_step + kStepPeriod, now);
    }
    const int elapsed = SecondsIn();
    // Runs once for each new second. If second 10 is next but 14 have passed, seconds 10 to 13
    // count as not observed, 14 is observed and 15 is next. When nothing was skipped, the
    // difference is 0.
    if (elapsed >= second) {
      unobserved_ += elapsed - second;
      second = elapsed;
      Observe(second++);
    }
    // Short enough to keep the steps and seconds on time without using a whole processor.
    std::this_thread::sleep_for(milliseconds(50));
  }
  flown_seconds_ = second;
  use_at_end_ = UseOf(programs_.vantrel.pid());
}

// The stamp is taken and the server's answer set before the button is pressed. Otherwise a quick
// download could be stamped as the old file, or the request could meet the answer of the press
// before.
void Flight::PressGetNow(int number) {
  const int second = SecondsIn();
  Press press{second, AnswerOfPress(number, UtcNow()), {}, {}};
  press.before = StampOf(scratch_.folder / kDownloadedFileName);
  http_->Answer(kPath, press.plan.answer);
  GetNow(*x_, main_window_);
  events_.push_back(MinutesSeconds(second) +
                    "  \"Get Now!\" pressed; the server answers " +
                    press.plan.what);
  // Moved into the list last, after the event text has used its plan.
  presses_.push_back(std::move(press));
}

// A step is at most one press on each axis, so a diagonal one takes two keys and a zero presses
// none. The focus is set each time, because the download presses work in other windows in between.
void Flight::Move(const Step& step) {
  x_->Focus(sim_window_);
  if (step.north != 0) x_->Key(step.north > 0 ? kUp : kDown);
  if (step.east != 0) x_->Key(step.east > 0 ? kRight : kLeft);
}

// Closes the simulator's window, starts it again and presses "Weather
// Window" once: the strip has to be in the new window.
void Flight::RestartSimulator(int second) {
  // Cleared before the close, so that the end of the program counts as wanted.
  programs_.simulator_meant_to_run = false;
  x_->AskToClose(sim_window_);
  Check(programs_.simulator.WaitExit(seconds(20)).has_value(),
        "the simulator did not end when its window was closed");
  const Clock::time_point closed = Clock::now();
  // Leaves Vantrel for a while with no simulator window at all before the new one appears.
  std::this_thread::sleep_for(seconds(3));
  StartSimulator("fs98sim-again.log");
  const xcb_window_t strip = EmbedStrip(*x_, main_window_, sim_window_);
  const double away =
      std::chrono::duration<double>(Clock::now() - closed).count();
  char text[200];
  std::snprintf(text, sizeof text,
                "closed at %s, started again and \"Weather Window\" pressed: "
                "the strip (0x%x) is a child of the new FS98MAIN window "
                "%.1f s after the close",
                MinutesSeconds(second).c_str(), static_cast<unsigned>(strip),
                away);
  // A text here also tells SayEnd that the restart was reached.
  restart_ = text;
  events_.push_back(MinutesSeconds(second) + "  simulator " + text);
  // Vantrel gets the full allowance again to bring its weather into the new simulator.
  changed_at_ = Clock::now();
}

// Brings the expectation up to date first and judges afterwards, so a change found in this second
// starts its allowance before the verdict. The second then counts in exactly one place: no weather
// expected, within the allowance, or judged.
void Flight::Observe(int second) {
  check_programs();
  if (const std::optional<ProcessUse> use = UseOf(programs_.vantrel.pid())) {
    if (!memory_.first) memory_.first = use->resident_kb;
    // Takes the first sample at or after 300 seconds; an exact match could be missed, since
    // seconds may be skipped.
    if (second >= kGrowthFrom && !memory_.at_growth_start) {
      memory_.at_growth_start = use->resident_kb;
    }
    memory_.last = use->resident_kb;
    memory_.most = std::max(memory_.most, use->resident_kb);
  }
  Expect(second);
  WatchDownloads(second);
  const std::map<std::string, std::string>& held = held_->Now();
  // With tracking every 30000 ms the allowance is 35 seconds.
  const auto allowance = milliseconds(options_.tracking_ms) + kAllowance;
  if (expected_station_.empty()) {
    ++no_weather_;
  } else if (Clock::now() - changed_at_ < allowance) {
    ++allowed_;
  } else {
    tally_.Add(second, Judge(held, expected_calls_), expected_station_);
  }
}

// What the simulator should hold: recomputed when the aircraft moved or the
// database changed.
void Flight::Expect(int second) {
  const fs::path live = scratch_.folder / kDatabaseFileName;
  const std::optional<FileStamp> stamp = StampOf(live);
  bool changed = false;
  // The stamp is read before the database is taken and stored only once that has worked. A failed
  // attempt is therefore repeated, and a change made meanwhile shows up as a new stamp in a later
  // second.
  if (stamp && stamp != database_) {
    try {
      companion_->TakeDatabase(live);
      database_ = stamp;
      // The remembered calls were worked out from the old database.
      calls_of_.clear();
      changed = true;
    } catch (const std::exception&) {
      // Busy beyond its patience: the next second tries again.
    }
  }
  const std::optional<standin::AircraftPosition> position =
      standin::ReadPosition(scratch_.folder);
  // The altitude is left out, since the flight holds it constant.
  if (position && (!position_ || position->latitude != position_->latitude ||
                   position->longitude != position_->longitude)) {
    position_ = position;
    changed = true;
  }
  // Without a new position or database the expectation stands and the companion isn't asked again.
  if (!changed || !position_) return;
  std::string station;
  try {
    station =
        Id(companion_->Closest(position_->latitude, position_->longitude));
  } catch (const std::exception&) {
    // No station with weather: the companion says so and fails.
  }
  // The calls of a station are worked out once for each state of the database, however often the
  // aircraft comes back to it.
  if (!station.empty() && calls_of_.count(station) == 0) {
    calls_of_[station] = companion_->Calls(station);
  }
  const std::vector<std::string> calls =
      station.empty() ? std::vector<std::string>() : calls_of_[station];
  // A move that leaves station and calls the same returns before changed_at_ is touched. Otherwise
  // a step every 1.5 seconds would renew the allowance without end and hardly a second would be
  // judged.
  if (station == expected_station_ && calls == expected_calls_) return;
  events_.push_back(MinutesSeconds(second) + "  " +
                    (station != expected_station_
                         ? "closest station with weather: " +
                               (station.empty() ? "none" : station)
                         : "new weather for " + station + " committed"));
  // A station is noted each time it becomes the closest, so a route flown twice lists it twice.
  if (station != expected_station_ && !station.empty()) {
    stations_seen_.push_back(station);
  }
  expected_station_ = station;
  expected_calls_ = calls;
  changed_at_ = Clock::now();
}

// A download is taken when tolm.txt changed to what the server sent.
void Flight::WatchDownloads(int second) {
  // Only the latest press is watched; a new one ends the wait for the one before.
  if (presses_.empty() || presses_.back().taken) return;
  Press& press = presses_.back();
  const fs::path tolm = scratch_.folder / kDownloadedFileName;
  const std::optional<FileStamp> now = StampOf(tolm);
  if (!now || now == press.before) return;
  // A changed file that doesn't hold the full answer, such as one still being written, isn't
  // counted yet; the next call looks again.
  if (ReadAll(tolm) != press.plan.answer.body) return;
  press.taken = second;
  events_.push_back(MinutesSeconds(second) + "  Vantrel took the download of " +
                    MinutesSeconds(press.second) + " into tolm.txt");
}

void Flight::Land() {
  // The pings are read and stopped before the window closes, so that the closing itself doesn't
  // count as a gap.
  gap_ = ping_->Longest();
  pings_answered_ = ping_->answered();
  ping_.reset();
  programs_.vantrel_meant_to_run = false;
  x_->AskToClose(main_window_);
  // Not a check that ends the run: a Vantrel that doesn't stop leaves this empty, and SayEnd
  // reports it with the other results.
  vantrel_status_ = programs_.vantrel.WaitExit(seconds(20));
  programs_.simulator_meant_to_run = false;
  x_->AskToClose(sim_window_);
  programs_.simulator.WaitExit(seconds(20));
  // Let go before the search for processes, so that nothing of the companion's own is found there.
  companion_.reset();
  for (const std::string& process : ProcessesIn(scratch_.root)) {
    left_behind_.push_back("process " + process);
  }
  // The files of the program folder its programs write.
  const std::set<fs::path> made = {
      standin::kCallLogFileName, standin::kPositionFileName,
      kProgramSettingsFileName,  kDownloadedFileName,
      kMessageLogFileName,       kFolderLockFileName};
  for (const fs::directory_entry& entry :
       fs::directory_iterator(scratch_.folder)) {
    const fs::path name = entry.path().filename();
    // Reports only files that are new since Prepare and that the programs aren't known to write.
    if (files_before_.count(name) == 0 && made.count(name) == 0) {
      left_behind_.push_back("file " + name.string());
    }
  }
}

bool Flight::Summary() const {
  Say("\nWhat happened:");
  for (const std::string& event : events_) Say("  " + event);
  Say("\nFlight summary (" + std::to_string(options_.minutes) +
      " minutes, tracking every " + std::to_string(options_.tracking_ms) +
      " ms, each change allowed " +
      std::to_string(options_.tracking_ms / 1000 + kAllowance.count()) +
      " s):");
  std::vector<std::string> failures;
  SayWeather(failures);
  SayWindowAndDownloads(failures);
  SayUse(failures);
  SayEnd(failures);
  // Each failure is added behind "; ", and the substr(2) below drops the first of these. It is
  // evaluated only when there is a failure, since it would throw on an empty string.
  std::string why;
  for (const std::string& failure : failures) why += "; " + failure;
  Say(failures.empty() ? "PASSED" : "FAILED: " + why.substr(2));
  return failures.empty();
}

void Flight::SayWeather(std::vector<std::string>& failures) const {
  const int wrong = tally_.Count(Verdict::kWrong);
  const int missing = tally_.Count(Verdict::kMissing);
  Say("  seconds judged right: " + std::to_string(tally_.right()) +
      "; within the allowance after a change: " + std::to_string(allowed_) +
      "; no station with weather: " + std::to_string(no_weather_) +
      "; not observed: " + std::to_string(unobserved_));
  Say("  seconds of wrong weather: " + std::to_string(wrong) +
      ", of missing weather: " + std::to_string(missing));
  for (const BadStretch& stretch : tally_.stretches()) {
    Say("    " + MinutesSeconds(stretch.from) + " for " +
        std::to_string(stretch.seconds) + " s, " +
        (stretch.verdict == Verdict::kWrong ? "wrong" : "missing") + ", " +
        stretch.station + " expected: " + stretch.difference);
  }
  if (wrong + missing > 0) failures.push_back("wrong or missing seconds");

  std::string stations;
  for (const std::string& station : stations_seen_) stations += " " + station;
  // Cuts the leading blank; the min keeps the start at 0 when no station was seen.
  Say("  stations flown through: " + std::to_string(stations_seen_.size()) +
      " (" + stations.substr(std::min<size_t>(1, stations.size())) + ")");
}

void Flight::SayWindowAndDownloads(std::vector<std::string>& failures) const {
  // Negative when the gap began before Cruise set start_, which the text below calls take-off.
  const int gap_at = static_cast<int>(
      std::chrono::duration_cast<seconds>(gap_.start - start_).count());
  Say("  longest time the window served no events: " +
      std::to_string(gap_.length.count()) + " ms, at " +
      (gap_at < 0 ? "take-off" : MinutesSeconds(gap_at)) + " (" +
      std::to_string(pings_answered_) + " pings answered)");
  if (gap_.length >= kLongestGap) {
    failures.push_back("the window went " +
                       std::to_string(gap_.length.count()) +
                       " ms without serving events");
  }

  int good = 0, taken = 0;
  std::string misbehaving;
  for (const Press& press : presses_) {
    good += press.plan.misbehaves ? 0 : 1;
    // Taken means that the answer was seen in tolm.txt; a press without that counts as refused.
    taken += press.taken ? 1 : 0;
    if (press.plan.misbehaves) {
      misbehaving += "; " + MinutesSeconds(press.second) + " " +
                     press.plan.what + (press.taken ? ": taken" : ": refused");
    }
  }
  Say("  downloads: " + std::to_string(presses_.size()) + ", " +
      std::to_string(good) + " of them good; taken " + std::to_string(taken) +
      ", refused " + std::to_string(presses_.size() - taken) + misbehaving);
}

void Flight::SayUse(std::vector<std::string>& failures) const {
  // A flight that ended too early has no value for five minutes, and the text says so.
  const auto megabytes = [](const std::optional<long>& kb) {
    return kb ? Megabytes(*kb) : std::string("(not reached)");
  };
  Say("  Vantrel's memory (resident): " + megabytes(memory_.first) +
      " at the start, " + megabytes(memory_.at_growth_start) +
      " after five minutes, " + megabytes(memory_.last) + " at the end, " +
      Megabytes(memory_.most) + " at most");
  // Judged only when both samples exist, so a flight shorter than five minutes can't fail here.
  if (memory_.at_growth_start && memory_.last &&
      static_cast<double>(*memory_.last) >
          kGrowthAllowed * static_cast<double>(*memory_.at_growth_start)) {
    failures.push_back("memory grew by more than 20% after five minutes");
  }
  // The last condition prevents a division by zero. As an example, 12 seconds of processor time in
  // 600 seconds of flight print as 2.0%.
  if (use_at_start_ && use_at_end_ && flown_seconds_ > 0) {
    char text[120];
    std::snprintf(
        text, sizeof text,
        "  Vantrel's processor use: %.1f s in %d s of flight (%.1f%%)",
        use_at_end_->processor_seconds - use_at_start_->processor_seconds,
        flown_seconds_,
        100 *
            (use_at_end_->processor_seconds -
             use_at_start_->processor_seconds) /
            flown_seconds_);
    Say(text);
  }
}

void Flight::SayEnd(std::vector<std::string>& failures) const {
  Say("  the simulator's restart: " +
      (restart_.empty() ? std::string("not reached") : restart_));
  Say("  Vantrel's end: " +
      (vantrel_status_
           ? "closed with status " + std::to_string(*vantrel_status_)
           : std::string("still running 20 s after its close")));
  // An empty status also differs from 0, so a Vantrel that is still running fails just like one
  // that ended with an error.
  if (vantrel_status_ != 0) failures.push_back("Vantrel did not end well");
  std::string left;
  for (const std::string& thing : left_behind_) left += "\n    " + thing;
  Say("  left behind: " + (left.empty() ? std::string("nothing") : left));
  if (!left.empty()) failures.push_back("something was left behind");
}

}  // namespace vantrel::e2e
