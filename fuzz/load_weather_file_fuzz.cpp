// Fuzz target for the whole load of a weather file into a weather database,
// answering Yes. The database is the process's own, in a scratch folder, and
// keeps the weather of the input before, so that every load replaces some
// earlier weather. A load leaves either that earlier weather (always, when
// the file holds no report of a known station) or every report of the new
// file, each row named by the start of a report line of the file; the file
// keeps every byte.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "core/random.h"
#include "core/text_lines.h"
#include "fuzz_support.h"
#include "ingest/decode_report.h"
#include "ingest/load_weather_file.h"
#include "ingest/report_groups.h"
#include "ingest/weather_file_text.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

namespace {

namespace fs = std::filesystem;
using vantrel::fuzzing::Check;

constexpr std::time_t kLoadTime = 1776686400;  // 2026-04-20 12:00 UTC

class YesFrontend : public vantrel::Frontend {
 public:
  void ShowStatus(std::string_view) override {}
  bool AskYesNo(std::string_view, std::string_view) override { return true; }
  void Tell(std::string_view, std::string_view, vantrel::MessageIcon) override {
  }
};

class Scratch {
 public:
  Scratch() : folder_("load_weather_file") {
    vantrel::Database db(database(), vantrel::Database::Mode::kReadWriteCreate);
    vantrel::CreateSchema(db);
    // Stations with weather make the load build a station list too.
    db.Execute(
        "INSERT INTO Stations (ID, Name, \"State Code\", Country, Latitude, "
        "Longitude, Altitude, Celcius) VALUES "
        "('KATL', 'A', '', 'X', '3339N', '08426W', 313, 1), "
        "('EGLL', 'B', '', 'X', '5129N', '00027W', 25, 1)");
  }
  const fs::path& folder() const { return folder_.path(); }
  fs::path database() const { return folder() / vantrel::kDatabaseFileName; }

 private:
  vantrel::fuzzing::ScratchFolder folder_;
};

std::multiset<std::string> StoredIds(const fs::path& database) {
  vantrel::Database db(database, vantrel::Database::Mode::kReadOnly);
  vantrel::Statement rows = db.Prepare("SELECT ID FROM Weather");
  std::multiset<std::string> ids;
  while (rows.Step()) ids.insert(rows.ColumnText(0));
  return ids;
}

// The stations whose reports the load of `text` must store, each once.
std::set<std::string> ReportedIds(std::string_view text) {
  vantrel::SeededRandom random(1);
  std::set<std::string> ids;
  vantrel::LineReader lines(text, vantrel::LineEnds::kAnyNewline);
  while (const std::optional<std::string_view> line = lines.Next()) {
    if (const auto row = vantrel::DecodeReport(*line, random, kLoadTime)) {
      ids.insert(row->ID);
    }
  }
  return ids;
}

// The starts of the report lines, as the decoder cuts them.
std::set<std::string> ReportStarts(std::string_view text) {
  std::set<std::string> starts;
  vantrel::LineReader lines(text, vantrel::LineEnds::kAnyNewline);
  while (const std::optional<std::string_view> line = lines.Next()) {
    if (const auto report = vantrel::ReportText(*line)) {
      starts.insert(std::string(report->substr(0, 4)));
    }
  }
  return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // What the load reads of the file.
  const std::string text = vantrel::WeatherTextOf(std::string(input));
  Check(text.size() <= input.size());

  const fs::path file = scratch.folder() / "metar.txt";
  vantrel::fuzzing::WriteFile(file, input);
  const std::multiset<std::string> before = StoredIds(scratch.database());

  YesFrontend frontend;
  vantrel::SeededRandom random(7);
  vantrel::LoadState state;
  const vantrel::Result<vantrel::LoadedWeather> result =
      vantrel::LoadWeatherFile(
          vantrel::LoadCommand::ChosenFile(file), state,
          vantrel::LoadEnvironment{scratch.folder(), frontend, &random});
  // A file without a report of a known station changes nothing.
  const bool loaded = result.ok();
  const std::multiset<std::string> after = StoredIds(scratch.database());
  const vantrel::Result<std::string> kept = vantrel::ReadWholeFile(file);
  Check(kept.ok() && kept.value() == input);
  if (!loaded) {
    Check(after == before);
    return 0;
  }
  const std::set<std::string> reported = ReportedIds(text);
  Check(after == std::multiset<std::string>(reported.begin(), reported.end()));
  const std::set<std::string> starts = ReportStarts(text);
  for (const std::string& id : after) Check(starts.count(id) == 1);
  return 0;
}
