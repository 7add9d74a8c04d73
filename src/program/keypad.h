// The station keypad on the strip: 26 letter keys whose first ten switch to
// digits, "Clear", "Send", and the entry row that shows what was typed.
// "Send" scrolls the briefing of the first four characters typed, or of the
// station closest to the aircraft when nothing was; "EXIT" takes the strip
// out of the simulator's window. A briefing asked for here changes neither
// the applied weather nor the current station.
//
// The keys are handled on the window thread; the briefing that "Send" asks
// for is found on the worker (BriefingToSend), since it reads the simulator
// and the database, and scrolled when it is ready.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/frontend.h"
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
  // "Send" with the typed entry (empty when nothing was typed): its briefing
  // is to be found and scrolled. Returns at once.
  std::function<void(std::string entry)> send;
};

// What "Send" reads to find the briefing; on the worker.
// Why a briefing finds nothing before the first load.
inline constexpr const char* kNoWeatherToBrief =
    "No weather is stored yet, so no station can be briefed: load a METAR "
    "file first.";

struct SendSources {
  Tessmet& tessmet;
  const StationList& stations;  // replaced whole by each completed load
  Frontend& frontend;
  // The briefing of a station; may throw when the database cannot be read.
  std::function<std::string(std::string_view id)> brief;
};

// The briefing "Send" scrolls: of the entry's first four characters, or of
// the station closest to the aircraft when the entry is empty. Nothing when it
// cannot be had; the reason is on the status line then. Without stored
// weather the status line says so, and a typed ID is still briefed (the
// ticker says it is not found).
std::optional<std::string> BriefingToSend(std::string_view entry,
                                          const SendSources& sources);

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

  KeypadEnvironment env_;
};

}  // namespace vantrel
