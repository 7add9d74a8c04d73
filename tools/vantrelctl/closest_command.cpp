// vantrelctl closest: the station whose weather the tracking cycle would
// apply at a position. The station list lives only as long as a process, so
// it is rebuilt from the stored weather first, as "Use Last Weather" does.
#include <iostream>

#include "commands.h"
#include "console_frontend.h"
#include "core/program_folder.h"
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
  std::cout << caption << "\n";
  return 0;
}

}  // namespace vantrel::ctl
