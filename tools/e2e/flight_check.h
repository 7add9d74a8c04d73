// The judging of a flight, second by second: the weather the stand-in
// simulator holds, read from its library's call log, against the calls the
// command-line companion makes for the station that should be applied; the
// seconds found wrong or missing, in stretches; and what a program uses and
// leaves behind, read from /proc.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "log_follower.h"

namespace vantrel::e2e {

// The last call of each name the log holds: what the simulator holds now.
class HeldWeather {
 public:
  explicit HeldWeather(std::filesystem::path log) : follower_(std::move(log)) {}
  const std::map<std::string, std::string>& Now();

 private:
  standin::LogFollower follower_;
  std::map<std::string, std::string> calls_;
};

enum class Verdict { kRight, kWrong, kMissing };

struct Judgement {
  Verdict verdict = Verdict::kRight;
  // The first expected call the simulator does not hold, and what it holds
  // of that name instead.
  std::string difference;
};

// Right when the simulator holds every call of `expected`; missing when it
// has never been sent one of their names; wrong otherwise.
Judgement Judge(const std::map<std::string, std::string>& held,
                const std::vector<std::string>& expected);

// A run of seconds with one verdict and one expected station.
struct BadStretch {
  int from = 0;  // seconds into the flight
  int seconds = 0;
  Verdict verdict = Verdict::kWrong;
  std::string station;
  std::string difference;  // at the first second of the stretch
};

class Tally {
 public:
  void Add(int second, const Judgement& judgement, const std::string& station);
  int right() const { return right_; }
  int Count(Verdict verdict) const;
  const std::vector<BadStretch>& stretches() const { return stretches_; }

 private:
  int right_ = 0;
  std::vector<BadStretch> stretches_;
};

// "mm:ss".
std::string MinutesSeconds(int seconds);

struct ProcessUse {
  long resident_kb = 0;
  double processor_seconds = 0;
};
// Nothing when the process is gone.
std::optional<ProcessUse> UseOf(pid_t pid);

// The processes whose working folder or program lies in `folder`, each as
// "PID NAME".
std::vector<std::string> ProcessesIn(const std::filesystem::path& folder);

}  // namespace vantrel::e2e
