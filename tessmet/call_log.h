// The stand-in Tessmet library's record of the weather it was sent: the file
// tessmet.log in the program's folder, one line per update call as CallLine
// writes it ("upd_visib 20"), appended and flushed line by line. The stand-in
// simulator follows the file to show the weather as it arrives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::standin {

inline constexpr const char* kCallLogFileName = "tessmet.log";

// Adds one line and its newline to the log; false when it could not.
bool AppendCall(const std::filesystem::path& folder, const std::string& line);

struct LoggedCall {
  std::string name;
  std::vector<double> args;
};

// Nothing when the line is not a name followed by numbers.
std::optional<LoggedCall> ParseCall(std::string_view line);

}  // namespace vantrel::standin
