// The station keypad on the strip: 26 letter keys whose first ten switch to
// digits, "Clear", "Send", and the entry row that shows what was typed.
// "Send" scrolls the briefing of the first four characters typed, or of the
// station closest to the aircraft when nothing was; "EXIT" takes the strip
// out of the simulator's window. A briefing asked for here changes neither
// the applied weather nor the current station.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "shell/ticker_port.h"
#include "simweather/tessmet.h"
#include "weatherdb/station_list.h"

namespace vantrel {

inline constexpr int kKeyCount = 29;    // KeyPad(0) to KeyPad(28)
inline constexpr int kSwitchKeys = 10;  // letters "A" to "J" or digits
inline constexpr int kClearKey = 26;
inline constexpr int kSendKey = 27;
inline constexpr int kEntryKey = 28;  // the entry and ticker row
inline constexpr const char* kExitCommand = "EXIT";

// Mouse buttons as the keys receive them.
enum class MouseButton { kLeft = 1, kRight = 2, kMiddle = 4 };

// What the keypad does to the strip.
class KeypadView {
 public:
  virtual ~KeypadView() = default;
  virtual std::string Caption(int key) const = 0;
  virtual void SetCaption(int key, std::string_view caption) = 0;
  // The typed entry, shown on the entry row while no scroll runs.
  virtual std::string Entry() const = 0;
  virtual void SetEntry(std::string_view entry) = 0;
  // Starts dragging the strip with the mouse.
  virtual void DragStrip() = 0;
  // Makes the main window the strip's parent again and hides the strip.
  virtual void TakeStripBack() = 0;
};

struct KeypadEnvironment {
  KeypadView& view;
  Tessmet& tessmet;
  const StationList& stations;  // replaced whole by each completed load
  Frontend& frontend;
  TickerPort& ticker;
  // The briefing of a station; may throw when the database cannot be read.
  std::function<std::string(std::string_view id)> brief;
};

// The letter captions of the first ten keys and their digit captions.
inline constexpr const char* kLetterCaptions[kSwitchKeys] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
inline constexpr const char* kDigitCaptions[kSwitchKeys] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};

class Keypad {
 public:
  explicit Keypad(KeypadEnvironment env) : env_(std::move(env)) {}

  // A mouse button pressed on KeyPad(key).
  void MouseDown(int key, MouseButton button);

 private:
  void SwitchFirstKeys();
  void Send();
  // The ID to brief: the entry, or the closest station's caption when the
  // entry is empty; empty when it cannot be had (the reason is on the status
  // line then).
  std::string StationToBrief();

  KeypadEnvironment env_;
};

}  // namespace vantrel
