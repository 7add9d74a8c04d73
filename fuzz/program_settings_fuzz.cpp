// Fuzz target for the reader of vantrel.cfg, followed the way the program
// uses it: read at start-up over the settings already shown, the scroll rate
// repaired, and the settings written back at the end and read at the next
// start. The input is the file in a scratch folder of this process.
//
// What must hold: the lines are taken in order, each whole, and a failing
// line leaves it and the ones after it as they were; the check box state
// read is on or off (2, the grey state of an older box, is on; a number
// outside 0 to 2 fails the line); the repaired scroll rate is
// the whole number from 1 to 20 that the ticker runs at, in milliseconds a
// step; what the end writes is read again whole and the same, and a second
// save rewrites nothing.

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
using vantrel::fuzzing::CrLines;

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
  const bool read = vantrel::ReadProgramSettings(file, settings).ok();

  Check(settings.optimize >= 0 && settings.optimize <= 2);
  Check(settings.scroll_rate.find('\r') == std::string::npos);

  const std::vector<std::string_view> lines = CrLines(text, 3);
  int16_t state = 0;
  int16_t interval = 0;
  const bool rate_taken = !lines.empty();
  const bool state_taken = rate_taken && lines.size() >= 2 &&
                           vantrel::ReadInto(lines[1], state) && state >= 0 &&
                           state <= 2;
  const bool interval_taken =
      state_taken && lines.size() >= 3 && vantrel::ReadInto(lines[2], interval);
  Check(read == interval_taken);
  Check(settings.scroll_rate ==
        (rate_taken ? std::string(lines[0]) : before.scroll_rate));
  Check(settings.optimize ==
        (state_taken ? (state != 0 ? 1 : 0) : before.optimize));
  Check(settings.CheckInterval ==
        (interval_taken ? interval : before.CheckInterval));

  // Start-up repairs the rate only after a good read; either may be saved.
  const std::string repaired = vantrel::RepairScrollRate(settings.scroll_rate);
  int16_t rate = 0;
  Check(vantrel::ReadInto(repaired, rate) && rate >= 1 && rate <= 20);
  Check(repaired == std::to_string(rate));
  int16_t given = 0;
  const bool usable =
      vantrel::ReadInto(settings.scroll_rate, given) && given >= 1;
  Check(rate == (usable ? std::min<int16_t>(given, 20) : 4));
  Check(vantrel::RepairScrollRate(repaired) == repaired);
  // What the box shows is what the ticker runs at.
  vantrel::ScrollRate ticker_rate;
  Check(ticker_rate.Read(repaired) == rate);

  for (const std::string& shown : {settings.scroll_rate, repaired}) {
    ProgramSettings saved = settings;
    saved.scroll_rate = shown;
    // The end saves the box as it shows: on or off.
    saved.optimize = settings.optimize != 0 ? 1 : 0;
    if (saved.CheckInterval == 0) saved.CheckInterval = 30;
    Check(vantrel::WriteProgramSettings(file, saved).ok());
    const vantrel::Result<std::string> written = vantrel::ReadWholeFile(file);
    Check(written.ok() &&
          written.value() == vantrel::FormatProgramSettings(saved));

    ProgramSettings next;
    Check(vantrel::ReadProgramSettings(file, next).ok());
    Check(Same(next, saved));
    const ino_t inode = Inode(file);
    Check(vantrel::WriteProgramSettings(file, next).ok());
    Check(Inode(file) == inode);
  }
  return 0;
}
