// Fuzz target for the reader of vantrel.cfg, followed the way the program
// uses it: read at start-up over the settings already shown, and the
// settings written back at the end and read at the next start. The input is
// the file in a scratch folder of this process.
//
// What must hold: each of the three lines is taken on its own (lines as a
// user's editor ends them), and a line that is missing or out of its range
// keeps its value and is told, once; the rate taken is the whole number from
// 1 to 20 that the ticker runs at, in milliseconds a step; the check box
// state read is on or off (2, the grey state of an older box, is on); what
// the end writes is read again whole, without a word, and a second save
// rewrites nothing.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/text_lines.h"
#include "fuzz_support.h"
#include "program/program_settings.h"
#include "program/ticker.h"

namespace {

using vantrel::ProgramSettings;
using vantrel::fuzzing::Check;
using vantrel::fuzzing::SettingsFileLines;
using vantrel::fuzzing::Unpadded;

bool Same(const ProgramSettings& a, const ProgramSettings& b) {
  return a.scroll_rate == b.scroll_rate && a.optimize == b.optimize &&
         a.CheckInterval == b.CheckInterval;
}

// The file's inode: a file replaced by a rename gets a new one.
ino_t Inode(const std::filesystem::path& path) {
  struct stat status {};
  Check(stat(path.c_str(), &status) == 0);
  return status.st_ino;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vantrel::fuzzing::ScratchFolder folder("program_settings");
  const std::filesystem::path file =
      folder.path() / vantrel::kProgramSettingsFileName;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vantrel::fuzzing::WriteFile(file, text);

  // Settings other than the defaults, so that a line left untaken shows.
  ProgramSettings before;
  before.scroll_rate = "17";
  before.optimize = 2;
  before.CheckInterval = -3;
  ProgramSettings settings = before;
  const std::vector<std::string> problems =
      vantrel::ReadProgramSettings(file, settings);

  const std::vector<std::string_view> lines = SettingsFileLines(text, 3);
  const auto line = [&](size_t index) {
    return index < lines.size() ? Unpadded(lines[index]) : std::string_view();
  };
  int16_t rate = 0;
  int16_t state = 0;
  int16_t interval = 0;
  const bool rate_taken =
      vantrel::ReadInto(line(0), rate) && rate >= 1 && rate <= 20;
  const bool state_taken =
      vantrel::ReadInto(line(1), state) && state >= 0 && state <= 2;
  const bool interval_taken =
      vantrel::ReadInto(line(2), interval) &&
      (interval == 0 || (interval >= 15 && interval <= 90));
  Check(settings.scroll_rate ==
        (rate_taken ? std::to_string(rate) : before.scroll_rate));
  Check(settings.optimize ==
        (state_taken ? (state != 0 ? 1 : 0) : before.optimize));
  Check(settings.CheckInterval ==
        (interval_taken ? interval : before.CheckInterval));
  Check(problems.size() ==
        size_t{!rate_taken} + size_t{!state_taken} + size_t{!interval_taken});
  // What the box shows is what the ticker runs at.
  if (rate_taken) {
    vantrel::ScrollRate ticker_rate;
    Check(ticker_rate.Read(settings.scroll_rate) == rate);
  }

  ProgramSettings saved = settings;
  // The end saves the box as it shows: on or off.
  saved.optimize = settings.optimize != 0 ? 1 : 0;
  Check(vantrel::WriteProgramSettings(file, saved).ok());
  const vantrel::Result<std::string> written = vantrel::ReadWholeFile(file);
  Check(written.ok() &&
        written.value() == vantrel::FormatProgramSettings(saved));

  // An interval out of range, or not set, is saved as 30.
  if (saved.CheckInterval < 15 || saved.CheckInterval > 90) {
    saved.CheckInterval = 30;
  }
  ProgramSettings next;
  Check(vantrel::ReadProgramSettings(file, next).empty());
  Check(Same(next, saved));
  const ino_t inode = Inode(file);
  Check(vantrel::WriteProgramSettings(file, next).ok());
  Check(Inode(file) == inode);
  return 0;
}
