// vantrelctl brief ID: the briefing of a station from the program folder's
// database, code table and host settings, as the ticker would scroll it, and
// on standard error the date and age of the station's report.

#include <ctime>
#include <iostream>
#include <optional>

#include "briefing/briefing.h"
#include "commands.h"
#include "core/host_settings.h"
#include "core/program_folder.h"
#include "weatherdb/code_table_file.h"
#include "weatherdb/report_age.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/station_list.h"

namespace vantrel::ctl {

namespace {

// Keeps status texts off standard output, which carries only the briefing.
class QuietFrontend : public Frontend {
 public:
  void ShowStatus(std::string_view) override {}
  bool AskYesNo(std::string_view, std::string_view) override { return false; }
  void Tell(std::string_view title, std::string_view text,
            MessageIcon) override {
    std::cerr << title << ": " << text << "\n";
  }
};

}  // namespace

int RunBrief(const std::string& id) {
  const std::filesystem::path folder = ProgramFolder();
  const std::optional<HostSettings> settings = ReadHostSettingsTelling(folder);
  if (!settings) return 2;
  const std::filesystem::path database = folder / kDatabaseFileName;
  QuietFrontend frontend;
  StationList stations;
  std::optional<int64_t> report_time;
  {
    Database db(database, Database::Mode::kReadOnly);
    stations = BuildStationList(db, frontend);
    report_time = ReadReportTime(db, id);
  }
  const CodeTableRead codes = ReadCodeTable(folder / kCodeTableFileName);
  if (!codes.problem.empty())
    std::cerr << "vantrelctl: " << codes.problem << "\n";
  const std::string briefing = BuildBriefing(
      id,
      BriefingSources{database, codes.table, stations, *settings, frontend});
  if (briefing != kStationNotFound) {
    std::cout << briefing << "\n";
    std::cerr << "report of " << id << ": "
              << ReportTimeAndAge(report_time, std::time(nullptr)) << "\n";
    return 0;
  }
  // The ticker's one sentence, and which of its cases it is.
  std::cerr << "vantrelctl brief: " << kStationNotFound << " "
            << (stations.entries.empty()
                    ? "No station has weather stored, " + id +
                          " included; load a METAR file first (vantrelctl "
                          "load FILE)."
                    : id + " is neither a station with weather nor a "
                           "waypoint code near one.")
            << "\n";
  return 1;
}

}  // namespace vantrel::ctl
