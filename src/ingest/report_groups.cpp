#include "ingest/report_groups.h"

#include "ingest/group_text.h"

namespace vantrel {

using group_text::Find;
using group_text::IsDigit;

namespace {

// One pass that stops early: the wind group usually comes soon.
bool HasSlashOrKnots(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '/') return true;
    if (line[i] == 'K' && i + 1 < line.size() && line[i + 1] == 'T') {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string_view> ReportText(std::string_view line) {
  // The word and the character after it (normally a space) go.
  if (line.starts_with("METAR"))
    line.remove_prefix(line.size() < 6 ? line.size() : 6);
  if (!line.empty() && IsDigit(line.front())) return std::nullopt;
  if (!HasSlashOrKnots(line)) return std::nullopt;
  // A report begins with a four-character station and one space; this turns
  // away continuation lines and five-letter words such as SPECI.
  if (Find(line, ' ') != 4) return std::nullopt;
  return line;
}

ReportGroups CutGroups(std::string_view report) {
  ReportGroups groups;
  std::string_view rest = report;
  while (!rest.empty()) {
    if (rest.starts_with("RMK")) {
      // The remarks are never decoded, but the walk still meets their place.
      groups.Add(std::string_view());
      break;
    }
    const size_t space = Find(rest, ' ');
    if (space == std::string_view::npos) {
      groups.Add(rest);
      break;
    }
    if (!groups.Add(rest.substr(0, space))) break;
    rest.remove_prefix(space + 1);
  }
  return groups;
}

}  // namespace vantrel
