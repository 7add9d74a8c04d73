// A program folder of its own for one test, holding a copy of the stand-in
// Tessmet library, so that the calls it records (tessmet.log) and the
// position it reads (fs98sim.pos) belong to that test alone.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simweather/tessmet.h"
#include "testing/test_folder.h"

namespace vantrel::testing {

class StandinFolder {
 public:
  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path LibraryPath() const {
    return folder_ / kTessmetFileName;
  }

  void InstallLibrary() const {
    std::filesystem::copy_file(
        VANTREL_TESSMET_LIBRARY, LibraryPath(),
        std::filesystem::copy_options::overwrite_existing);
  }

  void WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }

  // The position the stand-in simulator would publish; `writer` is its
  // process id, by default this process's, so that the simulator runs.
  void SetAircraft(double latitude, double longitude, double altitude,
                   long writer = ::getpid()) const {
    std::ostringstream line;
    line.precision(17);
    line << latitude << ' ' << longitude << ' ' << altitude << ' ' << writer
         << '\n';
    WriteFile("fs98sim.pos", line.str());
  }

  bool LogExists() const {
    return std::filesystem::exists(folder_ / "tessmet.log");
  }

  std::vector<std::string> LoggedCalls() const {
    std::ifstream file(folder_ / "tessmet.log", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  // The recorded lines of one entry point.
  std::vector<std::string> CallsOf(const std::string& name) const {
    std::vector<std::string> lines;
    for (const std::string& line : LoggedCalls()) {
      if (line.rfind(name + " ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  // The entry point names in the order they were called.
  std::vector<std::string> CallNames() const {
    std::vector<std::string> names;
    for (const std::string& line : LoggedCalls()) {
      names.push_back(line.substr(0, line.find(' ')));
    }
    return names;
  }

 private:
  TestFolder folder_;
};

}  // namespace vantrel::testing
