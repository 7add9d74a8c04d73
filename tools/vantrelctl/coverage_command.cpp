// vantrelctl coverage: how much of a METAR feed the station database knows.
// Weather is applied only for stations in Stations, and cloud heights are
// lifted by the station's elevation, so a user with a different feed can see
// here which reporting stations the database lacks.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "commands.h"
#include "core/program_folder.h"
#include "core/random.h"
#include "core/text_lines.h"
#include "ingest/decode_report.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"

namespace vantrel::ctl {

namespace {

namespace fs = std::filesystem;

// The station of every line the load takes as a report, or why the file
// cannot be read.
Result<std::set<std::string>> ReportingStations(const fs::path& file) {
  // A pipe from another command is read too: the console waits with it.
  Result<FileLineReader> opened = FileLineReader::Open(
      file, LineEnds::kAnyNewline, FileLineReader::kBufferSize,
      FileKinds::kRegularFileOrPipe);
  if (!opened.ok()) return Error(opened.error());
  FileLineReader& lines = opened.value();
  std::set<std::string> ids;
  SeededRandom random(1);  // only the station ID is used
  while (const std::optional<std::string_view> line = lines.Next()) {
    if (const std::optional<WeatherRow> row =
            DecodeReport(*line, random, std::time(nullptr))) {
      ids.insert(row->ID);
    }
  }
  if (!lines.error().empty()) return Error(lines.error());
  return ids;
}

std::string Percent(size_t part, size_t whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%",
                whole == 0 ? 0.0
                           : 100.0 * static_cast<double>(part) /
                                 static_cast<double>(whole));
  return text;
}

}  // namespace

int RunCoverage(const fs::path& file, const fs::path& database) {
  const Result<std::set<std::string>> reporting = ReportingStations(file);
  if (!reporting.ok()) {
    return Fail("coverage: cannot read " + Shown(file) + ": " +
                reporting.error());
  }
  const std::set<std::string>& ids = reporting.value();
  Database db(database.empty() ? ProgramFolder() / kDatabaseFileName : database,
              Database::Mode::kReadOnly);
  // A station without a known elevation is stored with Altitude 0.
  Statement find = db.Prepare(
      "SELECT Altitude FROM Stations WHERE ID = ? ORDER BY rowid LIMIT 1");
  size_t known = 0;
  size_t elevated = 0;
  std::vector<std::string> missing;
  for (const std::string& id : ids) {
    find.Reset();
    find.Bind(1, id);
    if (!find.Step()) {
      missing.push_back(id);
      continue;
    }
    ++known;
    if (find.ColumnOptionalDouble(0).value_or(0) != 0) ++elevated;
  }
  std::cout << ids.size() << " reporting stations in " << file.string() << "\n"
            << known << " in Stations (" << Percent(known, ids.size()) << "), "
            << elevated << " of them with an elevation; " << known - elevated
            << " without (" << Percent(known - elevated, known) << ")\n"
            << missing.size() << " not in Stations"
            << (missing.empty() ? "" : ":") << "\n";
  for (const std::string& id : missing) std::cout << id << "\n";
  return 0;
}

}  // namespace vantrel::ctl
