#include "ingest/weather_file_text.h"

#include <algorithm>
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
// A downloaded file is megabytes with a handful of commas, so the text
// between two commas moves as one block.
void DropCommas(std::string& text) {
  size_t comma = text.find(',');
  if (comma == std::string::npos) return;
  size_t kept = comma;
  while (comma < text.size()) {
    size_t from = comma + 1;
    if (from < text.size() && text[from] == ' ') ++from;
    comma = std::min(text.find(',', from), text.size());
    std::copy(text.begin() + from, text.begin() + comma, text.begin() + kept);
    kept += comma - from;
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
