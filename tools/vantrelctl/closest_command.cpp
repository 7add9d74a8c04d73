// vantrelctl closest: the station whose weather the tracking cycle would
// apply at a position, as the Closest line shows it (with the report's time),
// and on standard error the report's date and age. The station list lives
// only as long as a process, so it is rebuilt from the stored weather first,
// as "Use Last Weather" does.
#include <ctime>
#include <iostream>
#include <optional>

#include "commands.h"
#include "console_frontend.h"
#include "core/program_folder.h"
#include "weatherdb/report_age.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/station_list.h"

namespace vantrel::ctl {

int RunClosest(double latitude, double longitude) {
  ConsoleFrontend frontend;
  Database db(ProgramFolder() / kDatabaseFileName, Database::Mode::kReadOnly);
  const StationList list = BuildStationList(db, frontend);
  const std::string caption =
      FindClosestStation(list, latitude, longitude, frontend);
  frontend.Flush();
  if (caption.empty()) {
    std::cerr << "vantrelctl closest: no station with weather\n";
    return 1;
  }
  const std::optional<int64_t> report_time =
      ReadReportTime(db, caption.substr(0, 4));
  std::cout << CaptionWithReportTime(caption, report_time) << "\n";
  std::cerr << "report of " << caption.substr(0, 4) << ": "
            << ReportTimeAndAge(report_time, std::time(nullptr)) << "\n";
  return 0;
}

}  // namespace vantrel::ctl
