// Deciding which lines of a METAR file are reports, and cutting a report into
// its groups.
//
// The groups are views into the line, held in a fixed array: a line costs no
// allocation, and a report longer than the array is decoded from its first
// groups only.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vantrel {

inline constexpr size_t kMaxReportGroups = 50;

class ReportGroups {
 public:
  size_t count() const { return count_; }
  // The group at a 0-based index below count().
  std::string_view At(size_t index) const {
    return {group_[index].data, group_[index].size};
  }
  void Set(size_t index, std::string_view text) {
    group_[index] = {text.data(), text.size()};
  }
  // Adds a group at the end; false when the list is full.
  bool Add(std::string_view text) {
    if (count_ == kMaxReportGroups) return false;
    Set(count_++, text);
    return true;
  }

 private:
  // Plain pointer and size rather than string_view: a fresh list is then not
  // cleared, which would cost more than cutting a whole report.
  struct Text {
    const char* data;
    size_t size;
  };
  Text group_[kMaxReportGroups];
  size_t count_ = 0;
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

  std::string_view Current() const { return groups_.At(index_); }
  bool HasNext() const { return index_ + 1 < groups_.count(); }
  std::string_view Next() const {
    return HasNext() ? groups_.At(index_ + 1) : std::string_view();
  }
  // Moves to the next group; false when there is none (the walk then ends).
  bool Advance() {
    if (!HasNext()) return false;
    ++index_;
    return true;
  }
  // Changes the text of the current group for the steps that follow.
  void Replace(std::string_view text) { groups_.Set(index_, text); }

 private:
  ReportGroups& groups_;
  size_t index_;
};

}  // namespace vantrel
