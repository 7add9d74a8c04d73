// vantrelctl download: "Get Now!" without the window: the address fetched
// into the program folder's tolm.txt and loaded as a download.
#include <iostream>

#include "commands.h"
#include "console_frontend.h"
#include "core/program_folder.h"
#include "download/get_metar.h"

namespace vantrel::ctl {

int RunDownload(Args args) {
  if (args.size() != 1) return Fail("usage: vantrelctl download URL");
  ConsoleFrontend frontend;
  DownloadEnvironment env{ProgramFolder(), frontend, nullptr};
  DownloadState download;
  LoadState load;
  const DownloadResult result = GetMetar(args[0], download, load, env);
  if (!result.ok) {
    std::cerr << "vantrelctl download: " << result.reason << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vantrel::ctl
