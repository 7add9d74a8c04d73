#include "position_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>

#include "simweather/call_line.h"

namespace vantrel::standin {

namespace {

// Reads one number and the single space or newline after it. from_chars
// also takes "nan" and "inf", which are no position.
bool ReadField(std::string_view& rest, char separator, double& value) {
  const char* end = rest.data() + rest.size();
  const std::from_chars_result read = std::from_chars(rest.data(), end, value);
  if (read.ec != std::errc() || read.ptr == end || *read.ptr != separator ||
      !std::isfinite(value)) {
    return false;
  }
  rest.remove_prefix(static_cast<size_t>(read.ptr - rest.data()) + 1);
  return true;
}

}  // namespace

std::string FormatPosition(const AircraftPosition& position) {
  // The line format of the call log serves here too: the name is left out.
  std::string line = CallLine("")
                         .Real(position.latitude)
                         .Real(position.longitude)
                         .Real(position.altitude)
                         .text();
  return line.substr(1) + "\n";
}

std::optional<AircraftPosition> ParsePosition(std::string_view text) {
  AircraftPosition position;
  if (!ReadField(text, ' ', position.latitude) ||
      !ReadField(text, ' ', position.longitude) ||
      !ReadField(text, '\n', position.altitude) || !text.empty()) {
    return std::nullopt;
  }
  return position;
}

std::optional<AircraftPosition> ReadPosition(
    const std::filesystem::path& folder) {
  std::ifstream file(folder / kPositionFileName, std::ios::binary);
  if (!file) return std::nullopt;
  // A position line is short; anything much longer is not one.
  std::array<char, 256> buffer{};
  file.read(buffer.data(), buffer.size());
  if (file.gcount() <= 0 || !file.eof()) return std::nullopt;
  return ParsePosition(
      std::string_view(buffer.data(), static_cast<size_t>(file.gcount())));
}

}  // namespace vantrel::standin
