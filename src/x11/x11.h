// The few questions about the X window tree that the desktop program and the
// end-to-end driver both ask, over any xcb connection.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::x11 {

// xcb hands out replies and errors from malloc, for the caller to free.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The atom of that name, made when the server has none yet; XCB_ATOM_NONE
// when the server does not answer.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name);

// The children of `window`, from the bottom of the stacking order up; none
// when the window does not exist (any more).
std::vector<xcb_window_t> Children(xcb_connection_t* connection,
                                   xcb_window_t window);

// The class part of WM_CLASS ("instance\0class\0"); nothing when the window
// has no WM_CLASS, which is what marks a window manager's frame.
std::optional<std::string> WindowClass(xcb_connection_t* connection,
                                       xcb_window_t window);

// Place (in the parent's coordinates) and size; nothing when the window does
// not exist (any more).
std::optional<xcb_rectangle_t> Geometry(xcb_connection_t* connection,
                                        xcb_window_t window);

// The client window of that class (compared with the class part of WM_CLASS,
// case and all) on any screen, the topmost first; 0 when there is none.
xcb_window_t FindClientWindow(xcb_connection_t* connection,
                              std::string_view class_name);

}  // namespace vantrel::x11
