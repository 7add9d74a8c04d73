/*
 * Judges a flight from two sources, the simulator's call log and /proc. Each call of
 * HeldWeather::Now folds the new log lines into a map of the last call by name; Judge holds that
 * map against the expected calls, and Tally::Add joins equal bad verdicts of successive seconds
 * into stretches. UseOf and ProcessesIn keep no state and read /proc afresh at each call.
 */
#include "flight_check.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vantrel::e2e {

namespace fs = std::filesystem;

namespace {

std::string NameOf(const std::string& call) {
  return call.substr(0, call.find(' '));
}

// Whether `path` is `folder` or lies inside it.
bool Inside(const fs::path& path, const fs::path& folder) {
  // The added slash keeps a sibling out: /tmp/run10 is not inside /tmp/run1. Only the text is
  // compared, so `folder` must be spelled as /proc spells it, absolute and with links resolved.
  const std::string text = path.string();
  const std::string prefix = folder.string();
  return text == prefix || text.rfind(prefix + "/", 0) == 0;
}

}  // namespace

const std::map<std::string, std::string>& HeldWeather::Now() {
  const std::vector<std::string> lines = follower_.NewLines();
  // A log begun anew holds nothing of what came before.
  if (follower_.restarted()) calls_.clear();
  for (const std::string& line : lines) calls_[NameOf(line)] = line;
  return calls_;
}

Judgement Judge(const std::map<std::string, std::string>& held,
                const std::vector<std::string>& expected) {
  Judgement judgement;
  for (const std::string& call : expected) {
    const auto found = held.find(NameOf(call));
    // A missing name ends the search and outranks a wrong value found earlier, which is why the
    // loop goes on after the first difference.
    if (found == held.end()) return {Verdict::kMissing, "no " + NameOf(call)};
    if (found->second != call && judgement.verdict == Verdict::kRight) {
      judgement = {Verdict::kWrong,
                   "holds \"" + found->second + "\", not \"" + call + "\""};
    }
  }
  return judgement;
}

void Tally::Add(int second, const Judgement& judgement,
                const std::string& station) {
  if (judgement.verdict == Verdict::kRight) {
    ++right_;
    return;
  }
  if (!stretches_.empty()) {
    BadStretch& last = stretches_.back();
    // A stretch from second 10 with 3 seconds covers 10 to 12, so only second 13 extends it; after
    // a right or skipped second a new one starts.
    if (last.from + last.seconds == second &&
        last.verdict == judgement.verdict && last.station == station) {
      ++last.seconds;
      return;
    }
  }
  stretches_.push_back(
      {second, 1, judgement.verdict, station, judgement.difference});
}

int Tally::Count(Verdict verdict) const {
  int count = 0;
  for (const BadStretch& stretch : stretches_) {
    if (stretch.verdict == verdict) count += stretch.seconds;
  }
  return count;
}

std::string MinutesSeconds(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::optional<ProcessUse> UseOf(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc / "status");
  ProcessUse use;
  bool found = false;
  for (std::string line; std::getline(status, line);) {
    // An ended process not yet waited for still has a status file but no VmRSS line, so it too
    // counts as gone.
    if (line.rfind("VmRSS:", 0) == 0) {
      use.resident_kb = std::stol(line.substr(6));
      found = true;
    }
  }
  // The times come after the name, which may hold blanks: after its ')'.
  std::string stat;
  std::getline(std::ifstream(proc / "stat"), stat);
  const size_t close = stat.rfind(')');
  if (!found || close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  // Fields 3 to 13 come first; utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    // Both are in clock ticks: 250 ticks at 100 a second make 2.5 seconds.
    if (number >= 14) ticks += std::stod(field);
  }
  use.processor_seconds = ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  return use;
}

std::vector<std::string> ProcessesIn(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;
    // A link that cannot be read leaves an empty path, so a process that ends during the scan is
    // passed over.
    const fs::path cwd = fs::read_symlink(entry.path() / "cwd", unreadable);
    const fs::path exe = fs::read_symlink(entry.path() / "exe", unreadable);
    if (Inside(cwd, folder) || Inside(exe, folder)) {
      std::string name;
      std::getline(std::ifstream(entry.path() / "comm"), name);
      found.push_back(pid + " " + name);
    }
  }
  return found;
}

}  // namespace vantrel::e2e
