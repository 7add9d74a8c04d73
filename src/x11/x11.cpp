/*
 * Puts questions about windows and atoms to the X server, each function sending its request and
 * waiting for the reply. The error argument is null throughout, so a failed request shows only as
 * an empty Reply. FindClientWindow builds on Children and WindowClass to walk the window tree,
 * which can change between two of its requests.
 */
#include "x11/x11.h"

#include <cstring>
#include <deque>
#include <iterator>

namespace vantrel::x11 {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)),
                      name),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> Children(xcb_connection_t* connection,
                                   xcb_window_t window) {
  Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(
      connection, xcb_query_tree(connection, window), nullptr));
  if (!reply) return {};
  // The children lie inside the reply's memory, so they are copied out before the reply is freed
  // on return.
  const xcb_window_t* first = xcb_query_tree_children(reply.get());
  return std::vector<xcb_window_t>(
      first, first + xcb_query_tree_children_length(reply.get()));
}

std::optional<std::string> WindowClass(xcb_connection_t* connection,
                                       xcb_window_t window) {
  // The length is counted in four-byte units, so up to 1024 bytes are read.
  constexpr uint32_t kMaxWords = 256;
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, kMaxWords);
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, cookie, nullptr));
  // A window without the property still gets a reply, with type none and format 0, so testing for
  // a reply alone would not do.
  if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) {
    return std::nullopt;
  }
  // Built with an explicit length, since the value has zero bytes inside it.
  const std::string value(
      static_cast<const char*>(xcb_get_property_value(reply.get())),
      static_cast<size_t>(xcb_get_property_value_length(reply.get())));
  const size_t start = value.find('\0');
  // An empty text, unlike nullopt, still tells FindClientWindow that this is a client and not a
  // frame.
  if (start == std::string::npos) return std::string();
  const size_t end = value.find('\0', start + 1);
  // For "xterm\0XTerm\0" start is 5 and end is 11, so five characters from position 6 give
  // "XTerm". Without a closing zero the rest is taken.
  return value.substr(start + 1, end == std::string::npos ? std::string::npos
                                                          : end - start - 1);
}

std::optional<xcb_rectangle_t> Geometry(xcb_connection_t* connection,
                                        xcb_window_t window) {
  Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(
      connection, xcb_get_geometry(connection, window), nullptr));
  if (!reply) return std::nullopt;
  return xcb_rectangle_t{reply->x, reply->y, reply->width, reply->height};
}

xcb_window_t FindClientWindow(xcb_connection_t* connection,
                              std::string_view class_name) {
  // Client windows carry WM_CLASS; a reparenting window manager puts each in
  // a frame without one, so the search goes down through frames only, each
  // window's children from the top of the stacking order down.
  std::deque<xcb_window_t> to_visit;
  // Children come bottom first, so they are queued in reverse to have the topmost looked at first.
  const auto visit_children = [&](xcb_window_t window) {
    const std::vector<xcb_window_t> children = Children(connection, window);
    to_visit.insert(to_visit.end(), children.rbegin(), children.rend());
  };
  for (xcb_screen_iterator_t screen =
           xcb_setup_roots_iterator(xcb_get_setup(connection));
       screen.rem > 0; xcb_screen_next(&screen)) {
    visit_children(screen.data->root);
  }
  while (!to_visit.empty()) {
    const xcb_window_t window = to_visit.front();
    to_visit.pop_front();
    // Windows are taken from the front and children added at the back, so the search goes level by
    // level.
    if (std::optional<std::string> found = WindowClass(connection, window)) {
      if (*found == class_name) return window;
      // A client of another class is not searched further; its children are not queued.
      continue;
    }
    visit_children(window);
  }
  return 0;
}

}  // namespace vantrel::x11
