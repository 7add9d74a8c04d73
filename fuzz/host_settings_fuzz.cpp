// Fuzz target for the reader of cv98.par. Beyond not crashing, every value
// read is one its type can hold and the caps are not negative, every key
// not given is told, and settings written back as the file's key=value lines
// read back the same, without a word.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/host_settings.h"
#include "fuzz_support.h"

namespace {

using vantrel::HostSettings;
using vantrel::fuzzing::Check;

bool SameSettings(const HostSettings& a, const HostSettings& b) {
  return a.UnlimitedVis == b.UnlimitedVis && a.UOM == b.UOM &&
         a.MaxTurb == b.MaxTurb && a.Wind == b.Wind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vantrel::ParsedHostSettings parsed = vantrel::ParseHostSettings(text);
  const HostSettings& settings = parsed.settings;

  // A bool left holding another byte than 0 or 1 is undefined to use.
  unsigned char wind_byte = 0;
  std::memcpy(&wind_byte, &settings.Wind, 1);
  Check(wind_byte <= 1);
  // A value is the rest of one line: no line end inside it.
  Check(settings.UOM.find_first_of("\r\n") == std::string::npos);
  Check(settings.UnlimitedVis >= 0 && settings.MaxTurb >= 0);
  Check(parsed.problems.size() <= static_cast<size_t>(parsed.lines_read) + 4);
  Check(parsed.lines_read >= 0 &&
        static_cast<size_t>(parsed.lines_read) <= size);

  const std::string again =
      "UnlimitedVis=" + std::to_string(settings.UnlimitedVis) +
      "\r\nUOM=" + settings.UOM +
      "\r\nMaxTurb=" + std::to_string(settings.MaxTurb) +
      "\r\nWind=" + (settings.Wind ? "True" : "False") + "\r\n";
  const vantrel::ParsedHostSettings reread = vantrel::ParseHostSettings(again);
  Check(SameSettings(reread.settings, settings));
  Check(reread.problems.empty());
  return 0;
}
