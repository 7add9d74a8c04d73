// The settings file of the simulator weather library in the program folder,
// `tessmet.cfg`: key=value lines that say where the library reaches its
// simulator and which top-level window the ticker strip goes into.
//
// The file belongs to whichever library the folder holds; the program reads
// only the window class from it, the library the rest. A folder without the
// file is the stand-in's, whose window has the class "FS98MAIN".
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantrel {

inline constexpr const char* kSimulatorSettingsFileName = "tessmet.cfg";
inline constexpr const char* kDefaultWindowClass = "FS98MAIN";

struct SimulatorSettings {
  std::string window_class = kDefaultWindowClass;  // key window_class
  // Key port, 1 to 65535: FlightGear's HTTP server on 127.0.0.1.
  int port = 5400;
  // Key timeout_ms: how long one request, connecting included, may take.
  std::chrono::milliseconds timeout{500};
};

// Applies each line in turn: the key before the first "=", the value after
// it, both without surrounding blanks. Unknown keys, lines without "=" and
// values that cannot be used (an empty text, a port or timeout that is not a
// whole number in range) keep the earlier value.
SimulatorSettings ParseSimulatorSettings(std::string_view text);

// The settings of the folder's file; the defaults when it is missing or
// unreadable.
SimulatorSettings ReadSimulatorSettings(const std::filesystem::path& folder);

// The X11 class of the simulator window that takes the ticker strip.
std::string SimulatorWindowClass(const std::filesystem::path& folder);

}  // namespace vantrel
