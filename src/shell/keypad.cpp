/*
 * Mouse presses on numbered keys build up a typed entry in the view, and the send key turns it
 * into a briefing on the ticker. The entry and the captions live in KeypadView, so the keypad
 * holds no typing state of its own. With an empty entry, Send falls back on the aircraft's
 * position and the closest station.
 */
#include "shell/keypad.h"

#include <exception>
#include <optional>

#include "shell/tracking_cycle.h"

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
  // The caption is read at the moment of the press, so key 0 adds "A" or "1" depending on the last
  // switch.
  if (key < kClearKey) {
    env_.view.SetEntry(env_.view.Entry() + env_.view.Caption(key));
  }
  if (key == kClearKey) env_.view.SetEntry("");
  if (key == kSendKey) Send();
}

void Keypad::SwitchFirstKeys() {
  // Key 0's caption alone tells which set is showing.
  const bool letters = env_.view.Caption(0) == kLetterCaptions[0];
  for (int i = 0; i < kSwitchKeys; ++i) {
    env_.view.SetCaption(i, letters ? kDigitCaptions[i] : kLetterCaptions[i]);
  }
}

void Keypad::Send() {
  if (env_.view.Entry() == kExitCommand) {
    env_.view.TakeStripBack();
    return;
  }
  // A failure ends the press with its reason on the status line; the strip
  // stays idle and ready for the next press.
  std::string briefing;
  try {
    const std::string station = StationToBrief();
    if (station.empty()) return;
    // Longer names are cut, so "KSFOX" asks for "KSFO"; shorter ones go through whole.
    briefing = env_.brief(std::string_view(station).substr(0, kIdLength));
  } catch (const std::exception& error) {
    env_.frontend.ShowStatus(error.what());
    return;
  }
  env_.ticker.ScrollTicker(briefing);
}

std::string Keypad::StationToBrief() {
  std::string entry = env_.view.Entry();
  // A typed entry is used without opening the simulator connection at all.
  if (!entry.empty()) return entry;
  if (std::optional<std::string> missing = env_.tessmet.Open()) {
    env_.frontend.ShowStatus(*missing);
    return {};
  }
  const double latitude = env_.tessmet.get_curr_lat();
  const double longitude = env_.tessmet.get_curr_lon();
  std::string caption =
      FindClosestStation(env_.stations, latitude, longitude, env_.frontend);
  if (caption.empty()) env_.frontend.ShowStatus(kNoStationFound);
  return caption;
}

}  // namespace vantrel
