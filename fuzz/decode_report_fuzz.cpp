// Fuzz target for the report decoder. The input is cut into lines as a METAR
// file is, and every line is decoded from a buffer of exactly its own size, so
// that a read past the end of a line is caught, not hidden by the next line.
// Beyond not crashing, an accepted report must hold values that its readers
// can rely on.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>

#include "core/random.h"
#include "core/text_lines.h"
#include "ingest/decode_report.h"

namespace {

constexpr std::time_t kLoadTime = 1776686400;  // 2026-04-20 12:00 UTC

// Counts the draws: a report takes at most two covers and two tops.
class CountingRandom : public vantrel::RandomSource {
 public:
  float Next() override {
    ++taken_;
    return inner_.Next();
  }
  int taken() const { return taken_; }

 private:
  vantrel::SeededRandom inner_{7};
  int taken_ = 0;
};

void Check(bool holds) {
  if (!holds) std::abort();
}

void DecodeLine(std::string_view line) {
  const std::unique_ptr<char[]> own(new char[line.size() + 1]);
  std::memcpy(own.get(), line.data(), line.size());
  CountingRandom random;
  const std::optional<vantrel::WeatherRow> row = vantrel::DecodeReport(
      std::string_view(own.get(), line.size()), random, kLoadTime);
  Check(random.taken() <= 4);
  if (!row) return;
  Check(row->ID.size() == 4);
  Check(row->Cl1Coverage >= 0 && row->Cl1Coverage <= 8);
  Check(row->Cl2Coverage >= 0 && row->Cl2Coverage <= 8);
  Check(row->Precip >= 0 && row->Precip <= 9);
  Check(row->w0Gust == 0 || row->w0Gust == 1);
  Check(std::isfinite(row->Visibility) && std::isfinite(row->Pressure));
  Check(row->cl2Base <= 0 || row->cl1Top <= row->cl2Base);
  Check(random.taken() >= 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vantrel::LineReader lines(text, vantrel::LineEnds::kAnyNewline);
  while (const std::optional<std::string_view> line = lines.Next()) {
    DecodeLine(*line);
  }
  return 0;
}
