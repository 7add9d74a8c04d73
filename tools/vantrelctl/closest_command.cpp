// vantrelctl closest: the station whose weather the tracking cycle would
// apply at a position. The station list lives only as long as a process, so
// it is rebuilt from the stored weather first, as "Use Last Weather" does.
#include <cmath>
#include <iostream>
#include <optional>

#include "commands.h"
#include "console_frontend.h"
#include "core/numbers.h"
#include "core/program_folder.h"
#include "weatherdb/schema.h"
#include "weatherdb/sqlite.h"
#include "weatherdb/station_list.h"

namespace vantrel::ctl {

int RunClosest(Args args) {
  if (args.size() != 2) return Fail("usage: vantrelctl closest LAT LON");
  const std::optional<double> latitude = ReadNumber(args[0]);
  const std::optional<double> longitude = ReadNumber(args[1]);
  if (!latitude || !longitude || std::abs(*latitude) > 90 ||
      std::abs(*longitude) > 180) {
    return Fail("LAT and LON are decimal degrees, north and east positive");
  }
  ConsoleFrontend frontend;
  Database db(ProgramFolder() / kDatabaseFileName, Database::Mode::kReadOnly);
  const StationList list = BuildStationList(db, frontend);
  const std::string caption =
      FindClosestStation(list, *latitude, *longitude, frontend);
  if (caption.empty()) {
    std::cerr << "vantrelctl closest: no station with weather\n";
    return 1;
  }
  std::cout << caption << "\n";
  return 0;
}

}  // namespace vantrel::ctl
