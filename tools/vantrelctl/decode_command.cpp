// vantrelctl decode: runs every line of a METAR file through the report
// decoder and prints each accepted report as one JSON object per line, or only
// how many there were.

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "commands.h"
#include "core/random.h"
#include "core/text_lines.h"
#include "ingest/decode_report.h"
#include "weatherdb/report_age.h"
#include "weatherdb/weather_columns.h"

namespace vantrel::ctl {

namespace {

struct DecodedField {
  const char* name;
  WeatherMember member;
};

constexpr DecodedField Decoded(WeatherMember member) {
  return {WeatherColumnName(member), member};
}

// Every member the decoder sets, by its column name, in the order of the
// groups of a report.
constexpr std::array<DecodedField, 16> kDecodedFields{{
    Decoded(&WeatherRow::ID),
    Decoded(&WeatherRow::w0Dir),
    Decoded(&WeatherRow::w0Spd),
    Decoded(&WeatherRow::w0Gust),
    Decoded(&WeatherRow::Visibility),
    Decoded(&WeatherRow::VisibVary),
    Decoded(&WeatherRow::Thunder),
    Decoded(&WeatherRow::Precip),
    Decoded(&WeatherRow::cl1Base),
    Decoded(&WeatherRow::cl1Top),
    Decoded(&WeatherRow::Cl1Coverage),
    Decoded(&WeatherRow::cl2Base),
    Decoded(&WeatherRow::cl2Top),
    Decoded(&WeatherRow::Cl2Coverage),
    Decoded(&WeatherRow::t0Deg),
    Decoded(&WeatherRow::Pressure),
}};

// The report's time as ISO 8601 UTC, and its age in whole hours by the clock
// of the run; both null for a report without a readable time.
void AddReportTime(const WeatherRow& row, std::time_t now,
                   nlohmann::ordered_json& json) {
  json["ReportTime"] = nullptr;
  json["ReportAgeHours"] = nullptr;
  if (!row.ReportTime) return;
  const std::time_t time = static_cast<std::time_t>(*row.ReportTime);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:00Z", &utc);
  json["ReportTime"] = text;
  json["ReportAgeHours"] = ReportAgeHours(*row.ReportTime, now);
}

nlohmann::ordered_json ToJson(const WeatherRow& row, std::time_t now) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const DecodedField& field : kDecodedFields) {
    std::visit(
        [&](auto member) {
          using Member = decltype(member);
          // The report time is written with its age (AddReportTime).
          if constexpr (!std::is_same_v<Member, std::monostate> &&
                        !std::is_same_v<Member,
                                        std::optional<int64_t> WeatherRow::*>) {
            json[field.name] = row.*member;
          }
        },
        field.member);
  }
  AddReportTime(row, now, json);
  return json;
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
  Result<FileLineReader> opened = FileLineReader::Open(
      path, LineEnds::kAnyNewline, FileLineReader::kBufferSize,
      FileKinds::kRegularFileOrPipe);
  if (!opened.ok()) return cannot_read();
  FileLineReader& lines = opened.value();

  SeededRandom random = seed ? SeededRandom(*seed) : SeededRandom::FromClock();
  const std::time_t now = std::time(nullptr);
  uint64_t accepted = 0;
  std::string out;
  while (const std::optional<std::string_view> line = lines.Next()) {
    const std::optional<WeatherRow> row = DecodeReport(*line, random, now);
    if (!row) continue;
    ++accepted;
    if (count_only) continue;
    // A station text that is not valid UTF-8 is shown with replacement
    // characters rather than stopping the run.
    out += ToJson(*row, now).dump(-1, ' ', false,
                                  nlohmann::json::error_handler_t::replace);
    out += '\n';
    if (out.size() > (1 << 16)) Flush(out);
  }
  if (!lines.error().empty()) {
    Flush(out);
    return cannot_read();
  }
  if (count_only) out = std::to_string(accepted) + "\n";
  Flush(out);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace vantrel::ctl
