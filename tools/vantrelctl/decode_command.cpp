// vantrelctl decode: runs every line of a METAR file through the report
// decoder and prints each accepted report as one JSON object per line, or only
// how many there were.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "commands.h"
#include "core/random.h"
#include "core/text_lines.h"
#include "ingest/decode_report.h"

namespace vantrel::ctl {

namespace {

// Every member the decoder sets, by its column name.
nlohmann::ordered_json ToJson(const WeatherRow& row) {
  return {
      {"ID", row.ID},
      {"w0Dir", row.w0Dir},
      {"w0Spd", row.w0Spd},
      {"w0Gust", row.w0Gust},
      {"Visibility", row.Visibility},
      {"VisibVary", row.VisibVary},
      {"Thunder", row.Thunder},
      {"Precip", row.Precip},
      {"cl1Base", row.cl1Base},
      {"cl1Top", row.cl1Top},
      {"Cl1Coverage", row.Cl1Coverage},
      {"cl2Base", row.cl2Base},
      {"cl2Top", row.cl2Top},
      {"Cl2Coverage", row.Cl2Coverage},
      {"t0Deg", row.t0Deg},
      {"Pressure", row.Pressure},
  };
}

void Flush(std::string& out) {
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

}  // namespace

int RunDecode(const std::filesystem::path& path, std::optional<uint64_t> seed,
              bool count_only) {
  const auto cannot_read = [&path] {
    return Fail("decode: cannot read " + Shown(path));
  };
  // The file's lines end where the load ends them, at any newline; it is
  // read a piece at a time: one pass over a large file costs less that way
  // than mapping it or reading it whole. A pipe from another command is read
  // too.
  std::optional<FileLineReader> lines = FileLineReader::Open(
      path, LineEnds::kAnyNewline, nullptr, FileLineReader::kBufferSize,
      FileKinds::kRegularFileOrPipe);
  if (!lines) return cannot_read();

  SeededRandom random = seed ? SeededRandom(*seed) : SeededRandom::FromClock();
  uint64_t accepted = 0;
  std::string out;
  while (const std::optional<std::string_view> line = lines->Next()) {
    const std::optional<WeatherRow> row = DecodeReport(*line, random);
    if (!row) continue;
    ++accepted;
    if (count_only) continue;
    // A station text that is not valid UTF-8 is shown with replacement
    // characters rather than stopping the run.
    out += ToJson(*row).dump(-1, ' ', false,
                             nlohmann::json::error_handler_t::replace);
    out += '\n';
    if (out.size() > (1 << 16)) Flush(out);
  }
  if (!lines->error().empty()) {
    Flush(out);
    return cannot_read();
  }
  if (count_only) out = std::to_string(accepted) + "\n";
  Flush(out);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace vantrel::ctl
