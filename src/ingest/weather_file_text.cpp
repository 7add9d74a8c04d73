#include "ingest/weather_file_text.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/text_lines.h"

namespace vantrel {

namespace {

// A file with this many lines ending at CR (or CR LF) is read as it stands,
// commas and all.
constexpr size_t kLinesThatNeedNoRepair = 10;

bool NeedsNoRepair(std::string_view text) {
  LineReader lines(text, LineEnds::kCrOrCrLf);
  for (size_t count = 0; count < kLinesThatNeedNoRepair; ++count) {
    if (!lines.Next()) return false;
  }
  return true;
}

// Drops every comma and the one blank right after it, in place: the text only
// gets shorter. A blank after a dropped blank stays ("A,  B" gives "A B").
void DropCommas(std::string& text) {
  const size_t first = text.find(',');
  if (first == std::string::npos) return;
  size_t kept = first;
  char previous = '\0';
  for (size_t at = first; at < text.size(); ++at) {
    const char c = text[at];
    if (c != ',' && !(c == ' ' && previous == ',')) text[kept++] = c;
    previous = c;
  }
  text.resize(kept);
}

}  // namespace

std::string WeatherTextOf(std::string text) {
  if (!NeedsNoRepair(text)) DropCommas(text);
  return text;
}

Result<std::string> ReadWeatherFileText(const std::filesystem::path& file) {
  Result<std::string> text = ReadWholeFile(file);
  if (!text.ok()) return text;
  return WeatherTextOf(std::move(text).value());
}

}  // namespace vantrel
