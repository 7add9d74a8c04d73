// A connection of one's own to the X server, for the end-to-end driver and
// the tests of the strip in another window: it looks at the window tree as
// any other program would, and works the mouse and the keyboard through the
// XTEST extension, as a person at the screen would. Without a window manager
// on the server it also does a window manager's few jobs: giving a window
// the keyboard focus, placing windows, asking one to close.
#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::e2e {

// X keysyms of the keys the driver presses besides the characters it types.
inline constexpr uint32_t kReturn = 0xff0d;
inline constexpr uint32_t kHome = 0xff50;
inline constexpr uint32_t kLeft = 0xff51;
inline constexpr uint32_t kUp = 0xff52;
inline constexpr uint32_t kRight = 0xff53;
inline constexpr uint32_t kDown = 0xff54;
inline constexpr uint32_t kDelete = 0xffff;
inline constexpr uint32_t kShift = 0xffe1;
inline constexpr uint32_t kAlt = 0xffe9;

class XClient {
 public:
  // Throws when the display cannot be opened or has no XTEST.
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  xcb_window_t root() const { return root_; }

  // The children of the root window, bottom to top: without a window
  // manager these are the programs' top-level windows.
  std::vector<xcb_window_t> Children(xcb_window_t window) const;
  xcb_window_t Parent(xcb_window_t window) const;
  // The class part of WM_CLASS and the title; empty when not set.
  std::string Class(xcb_window_t window) const;
  std::string Title(xcb_window_t window) const;
  bool Viewable(xcb_window_t window) const;
  // In the parent's coordinates.
  QRect Geometry(xcb_window_t window) const;
  QPoint OnScreen(xcb_window_t window, QPoint point) const;
  // The viewable top-level windows of a class, bottom to top.
  std::vector<xcb_window_t> TopLevels(std::string_view class_name) const;

  // The window that has the keyboard focus.
  xcb_window_t FocusedWindow() const;

  // A plain 50x50 window of this client's own under `parent`, mapped; with a
  // WM_CLASS ("instance\0class\0") when one is given, as a client's window,
  // else as a window manager's frame.
  xcb_window_t MakeWindow(xcb_window_t parent, const std::string& wm_class);

  void Click(xcb_window_t window, QPoint point);
  // The mouse a step at a time (screen coordinates, button 1), each step
  // taken by the server before the call returns; the caller gives the
  // program under test time to take it in.
  void MovePointer(QPoint to);
  void PressButton();
  void ReleaseButton();
  // Presses and releases one key, with Shift and Alt held when asked.
  void Key(uint32_t keysym, bool shift = false, bool alt = false);
  // Types printable ASCII text.
  void Type(std::string_view text);
  void Focus(xcb_window_t window);
  void Move(xcb_window_t window, QPoint to);
  // Above its siblings: a window shown again keeps its place in the stack,
  // which without a window manager may be under a newer window.
  void Raise(xcb_window_t window);
  // What a window manager's close box sends: WM_DELETE_WINDOW.
  void AskToClose(xcb_window_t window);
  // The window as it is on the screen, its children included.
  QImage Grab(xcb_window_t window) const;

 private:
  void Sync() const;
  xcb_atom_t Atom(const char* name) const;
  // The key code and whether Shift is needed; nothing when no key types it.
  std::optional<std::pair<uint8_t, bool>> KeyFor(uint32_t keysym) const;
  void FakeKey(uint8_t type, uint8_t code);

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t min_keycode_ = 0;
  uint8_t keysyms_per_code_ = 0;
  std::vector<uint32_t> keymap_;
};

}  // namespace vantrel::e2e
