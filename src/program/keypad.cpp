#include "program/keypad.h"

#include <exception>
#include <optional>

#include "program/tracking_cycle.h"

namespace vantrel {

namespace {

constexpr size_t kIdLength = 4;

}  // namespace

void Keypad::MouseDown(int key, MouseButton button) {
  if (key < 0 || key >= kKeyCount) return;
  if (button == MouseButton::kRight && key < kSwitchKeys) {
    SwitchFirstKeys();
    return;
  }
  if (key == kEntryKey) env_.view.DragStrip();
  if (key < kClearKey) {
    env_.view.SetEntry(env_.view.Entry() + env_.view.Caption(key));
  }
  if (key == kClearKey) env_.view.SetEntry("");
  if (key == kSendKey) Send();
}

void Keypad::SwitchFirstKeys() {
  const bool letters = env_.view.Caption(0) == kLetterCaptions[0];
  for (int i = 0; i < kSwitchKeys; ++i) {
    env_.view.SetCaption(i, letters ? kDigitCaptions[i] : kLetterCaptions[i]);
  }
}

void Keypad::Send() {
  if (env_.view.Entry() == kExitCommand) {
    // Cleared, so that a Send in the strip shown again briefs rather than
    // takes it out once more.
    env_.view.SetEntry("");
    env_.view.TakeStripBack();
    return;
  }
  env_.send(env_.view.Entry());
}

namespace {

// The ID to brief: the entry, or the closest station's caption when the entry
// is empty; empty when it cannot be had (the reason is on the status line
// then).
std::string StationToBrief(std::string_view entry, const SendSources& sources) {
  if (sources.stations.entries.empty()) {
    sources.frontend.ShowStatus(kNoWeatherToBrief);
  }
  if (!entry.empty()) return std::string(entry);
  if (sources.stations.entries.empty()) return {};
  if (const Result<void> opened = sources.tessmet.Open(); !opened.ok()) {
    sources.frontend.ShowStatus(opened.error());
    return {};
  }
  const double latitude = sources.tessmet.get_curr_lat();
  const double longitude = sources.tessmet.get_curr_lon();
  std::string caption = FindClosestStation(sources.stations, latitude,
                                           longitude, sources.frontend);
  if (caption.empty()) sources.frontend.ShowStatus(kNoStationFound);
  return caption;
}

}  // namespace

// A failure ends the press with its reason on the status line; the strip
// stays idle and ready for the next press.
std::optional<std::string> BriefingToSend(std::string_view entry,
                                          const SendSources& sources) {
  try {
    const std::string station = StationToBrief(entry, sources);
    if (station.empty()) return std::nullopt;
    return sources.brief(std::string_view(station).substr(0, kIdLength));
  } catch (const std::exception& error) {
    sources.frontend.ShowStatus(error.what());
    return std::nullopt;
  }
}

}  // namespace vantrel
