/*
 * Ranks a status text by its wording and uses that rank, with the time, to decide whether it takes
 * the line. Offer and Refuse write two separate entries. Shown lays the refusal over the line
 * while its time runs, so texts offered meanwhile are kept beneath it. Callers pass in the time.
 */
#include "program/status_line.h"

#include <array>

namespace vantrel {

namespace {

bool Between(std::string_view text, std::string_view head,
             std::string_view tail) {
  // The length test keeps head and tail from sharing characters: "Loaded stations." has 16, but
  // "Loaded " and " stations." need 7 + 10.
  return text.size() >= head.size() + tail.size() && text.starts_with(head) &&
         text.ends_with(tail);
}

}  // namespace

StatusWeight WeightOf(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kRoutine = {
      "Weather Engine Active", "Loading Weather.", "Switching stations"};
  for (const std::string_view routine : kRoutine) {
    if (text == routine) return StatusWeight::kRoutine;
  }
  // The tick's word on an old report ("KSEA's report is 26 hours old").
  if (text.size() > 4 && text.substr(4).starts_with("'s report is ") &&
      text.ends_with(" hours old")) {
    return StatusWeight::kRoutine;
  }
  if (text == "Downloading METAR File" || text == "Loading Data..." ||
      text == "Ready..." || Between(text, "Loaded ", " stations.") ||
      Between(text, "Processing ", " percent complete.") ||
      Between(text, "Done Processing ", " stations.") ||
      text.starts_with("Downloaded ") || text == "no newer reports") {
    return StatusWeight::kJob;
  }
  // Unknown wording counts as a failure, so a new progress text must be listed above.
  return StatusWeight::kFailure;
}

bool StatusLine::Offer(std::string_view text, std::string_view detail,
                       Clock::time_point now) {
  // `since` stays: a failure offered at 0 s and again at 30 s still yields to a routine text at 60
  // s.
  if (text == line_.text) {
    if (!detail.empty()) line_.detail = detail;
    return !detail.empty();
  }
  const StatusWeight weight = WeightOf(text);
  if (weight == StatusWeight::kRoutine &&
      line_.weight == StatusWeight::kFailure &&
      now - line_.since < kFailureKept) {
    return false;
  }
  line_ = Entry{std::string(text), std::string(detail), weight, now};
  return true;
}

void StatusLine::Refuse(std::string_view text, std::string_view detail,
                        Clock::time_point now, Clock::duration hold) {
  refusal_ = Entry{std::string(text), std::string(detail),
                   StatusWeight::kFailure, now};
  refusal_until_ = now + hold;
}

const StatusLine::Entry& StatusLine::Shown(Clock::time_point now) const {
  // An expired refusal stays stored; the time test hides it.
  if (refusal_ && now < refusal_until_) return *refusal_;
  return line_;
}

std::optional<StatusLine::Clock::time_point> StatusLine::NextChange(
    Clock::time_point now) const {
  if (refusal_ && now < refusal_until_) return refusal_until_;
  return std::nullopt;
}

}  // namespace vantrel
