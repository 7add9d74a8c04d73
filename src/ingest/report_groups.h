// Deciding which lines of a METAR file are reports, and cutting a report into
// its groups.
//
// The groups are views into the line, held in a fixed array: a line costs no
// allocation, and a report longer than the array is decoded from its first
// groups only.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vantrel {

inline constexpr size_t kMaxReportGroups = 50;

struct ReportGroups {
  std::array<std::string_view, kMaxReportGroups> group;
  size_t count = 0;
};

// The part of `line` that is a report (a leading "METAR " removed), or nothing
// when the line is a header, a blank, a continuation or any other non-report.
// The station identifier is the first four characters of the part returned.
std::optional<std::string_view> ReportText(std::string_view line);

// Cuts a report into groups at single spaces: two spaces in a row give an
// empty group, a trailing space gives none. The remarks from "RMK" on become
// one empty last group.
ReportGroups CutGroups(std::string_view report);

// A position in the groups of a report, for the walk over them. The position
// never leaves the groups: advancing past the last one fails instead.
class GroupCursor {
 public:
  GroupCursor(ReportGroups& groups, size_t index)
      : groups_(groups), index_(index) {}

  std::string_view Current() const { return groups_.group[index_]; }
  bool HasNext() const { return index_ + 1 < groups_.count; }
  std::string_view Next() const {
    return HasNext() ? groups_.group[index_ + 1] : std::string_view();
  }
  // Moves to the next group; false when there is none (the walk then ends).
  bool Advance() {
    if (!HasNext()) return false;
    ++index_;
    return true;
  }
  // Changes the text of the current group for the steps that follow.
  void Replace(std::string_view text) { groups_.group[index_] = text; }

 private:
  ReportGroups& groups_;
  size_t index_;
};

}  // namespace vantrel
