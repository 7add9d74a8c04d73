/*
 * Wraps one XCB connection in blocking calls that read the window tree and act on it. Queries wait
 * for their reply, and a failed one becomes an empty value rather than an error. Actions end in
 * Sync, so the server has handled them on return; Click, Key and Focus also sleep for kInputGap.
 * Typed text goes from Type through Key and KeyFor to FakeKey, using a key map that the
 * constructor reads once, so a layout changed later is not noticed.
 */
#include "x_client.h"

#include <xcb/xtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "x11/x11.h"

namespace vantrel::e2e {

namespace {

using x11::Reply;

// Long enough for the program under test to take an event in before the
// next one comes; a person is slower still.
constexpr auto kInputGap = std::chrono::milliseconds(25);

}  // namespace

XClient::XClient(const std::string& display) {
  connection_ = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection_) != 0) {
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot open the X display " + display);
  }
  // The setup data belongs to the connection and is not freed here.
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  root_ = xcb_setup_roots_iterator(setup).data->root;
  Reply<xcb_test_get_version_reply_t> xtest(xcb_test_get_version_reply(
      connection_, xcb_test_get_version(connection_, 2, 2), nullptr));
  if (!xtest) {
    // The connection is closed by hand before each throw, because the destructor does not run for
    // an object whose constructor failed.
    xcb_disconnect(connection_);
    throw std::runtime_error("the X server has no XTEST extension");
  }
  min_keycode_ = setup->min_keycode;
  // Both ends count: key codes 8 to 255 give 248, which still fits the request's 8-bit count.
  const auto count =
      static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, min_keycode_, count),
      nullptr));
  // Without a map, keysyms_per_code_ stays 0, KeyFor finds nothing and Key throws; the rest of the
  // class still works.
  if (map) {
    keysyms_per_code_ = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    keymap_.assign(syms,
                   syms + xcb_get_keyboard_mapping_keysyms_length(map.get()));
  }
}

XClient::~XClient() { xcb_disconnect(connection_); }

// Asks for the input focus only to wait for the answer. The server handles a connection's requests
// in order, so the reply shows that everything sent before it has been carried out. It says
// nothing about whether other programs have taken in the resulting events.
void XClient::Sync() const {
  Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(
      connection_, xcb_get_input_focus(connection_), nullptr));
}

xcb_atom_t XClient::Atom(const char* name) const {
  return x11::Atom(connection_, name);
}

std::vector<xcb_window_t> XClient::Children(xcb_window_t window) const {
  return x11::Children(connection_, window);
}

xcb_window_t XClient::Parent(xcb_window_t window) const {
  Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(
      connection_, xcb_query_tree(connection_, window), nullptr));
  return reply ? reply->parent : XCB_NONE;
}

std::string XClient::Class(xcb_window_t window) const {
  return x11::WindowClass(connection_, window).value_or(std::string());
}

std::string XClient::Title(xcb_window_t window) const {
  // The length counts 4-byte units, so at most 1024 bytes of the title are read and a longer one
  // is cut.
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, Atom("_NET_WM_NAME"),
                       Atom("UTF8_STRING"), 0, 256),
      nullptr));
  // A property that is not set comes back as a valid reply with format 0, so testing the reply
  // alone would not do.
  if (!reply || reply->format != 8) return {};
  return std::string(
      static_cast<const char*>(xcb_get_property_value(reply.get())),
      static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

bool XClient::Viewable(xcb_window_t window) const {
  Reply<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(
          connection_, xcb_get_window_attributes(connection_, window),
          nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect XClient::Geometry(xcb_window_t window) const {
  const auto geometry = x11::Geometry(connection_, window);
  return geometry ? QRect(geometry->x, geometry->y, geometry->width,
                          geometry->height)
                  : QRect();
}

QPoint XClient::OnScreen(xcb_window_t window, QPoint point) const {
  Reply<xcb_translate_coordinates_reply_t> reply(
      xcb_translate_coordinates_reply(
          connection_,
          xcb_translate_coordinates(connection_, window, root_,
                                    static_cast<int16_t>(point.x()),
                                    static_cast<int16_t>(point.y())),
          nullptr));
  // A failed translation gives (0, 0), which a caller cannot tell from the screen's corner.
  return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

std::vector<xcb_window_t> XClient::TopLevels(
    std::string_view class_name) const {
  std::vector<xcb_window_t> found;
  for (const xcb_window_t window : Children(root_)) {
    // Windows may vanish between these requests; Viewable is then false or Class empty, and the
    // search goes on.
    if (Viewable(window) && Class(window) == class_name) {
      found.push_back(window);
    }
  }
  return found;
}

xcb_window_t XClient::FocusedWindow() const {
  Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(
      connection_, xcb_get_input_focus(connection_), nullptr));
  return reply ? reply->focus : XCB_NONE;
}

xcb_window_t XClient::MakeWindow(xcb_window_t parent,
                                 const std::string& wm_class) {
  const xcb_window_t window = xcb_generate_id(connection_);
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 50,
                    50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    0, nullptr);
  if (!wm_class.empty()) {
    // size() counts the zero bytes inside wm_class, so the class part after the first one is
    // stored too.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wm_class.size()),
                        wm_class.data());
  }
  xcb_map_window(connection_, window);
  Sync();
  return window;
}

void XClient::Click(xcb_window_t window, QPoint point) {
  // The point is translated once, before the pointer moves; a window that moves during the pauses
  // is not followed.
  MovePointer(OnScreen(window, point));
  std::this_thread::sleep_for(kInputGap);
  PressButton();
  std::this_thread::sleep_for(kInputGap);
  ReleaseButton();
  std::this_thread::sleep_for(kInputGap);
}

void XClient::MovePointer(QPoint to) {
  xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME,
                      root_, static_cast<int16_t>(to.x()),
                      static_cast<int16_t>(to.y()), 0);
  Sync();
}

void XClient::PressButton() {
  xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME,
                      XCB_NONE, 0, 0, 0);
  Sync();
}

void XClient::ReleaseButton() {
  xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                      XCB_NONE, 0, 0, 0);
  Sync();
}

// Walks the flat key map, which holds keysyms_per_code_ entries for each code, and takes the
// lowest code that matches. With codes from 8 and 7 entries each, index 211 is column 1 of code
// 38, so Shift is needed. Columns from 2 on are skipped, since Key holds no modifier that would
// reach them.
std::optional<std::pair<uint8_t, bool>> XClient::KeyFor(uint32_t keysym) const {
  // Also keeps the division and remainder below from dividing by zero.
  if (keysyms_per_code_ == 0) return std::nullopt;
  for (size_t i = 0; i < keymap_.size(); ++i) {
    const size_t column = i % keysyms_per_code_;
    if (column < 2 && keymap_[i] == keysym) {
      return std::make_pair(
          static_cast<uint8_t>(min_keycode_ + i / keysyms_per_code_),
          column == 1);
    }
  }
  return std::nullopt;
}

void XClient::FakeKey(uint8_t type, uint8_t code) {
  xcb_test_fake_input(connection_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                      0);
  Sync();
}

void XClient::Key(uint32_t keysym, bool shift, bool alt) {
  const auto key = KeyFor(keysym);
  if (!key)
    throw std::runtime_error("no key types keysym " + std::to_string(keysym));
  // A character found in the shifted column turns Shift on by itself, so Type can pass capitals
  // without asking for it.
  shift = shift || key->second;
  const auto shift_key = KeyFor(kShift);
  const auto alt_key = KeyFor(kAlt);
  // Modifiers go down before the key and come up after it in reverse order, so they are held for
  // the whole stroke. One that the key map lacks is left out without an error.
  if (shift && shift_key) FakeKey(XCB_KEY_PRESS, shift_key->first);
  if (alt && alt_key) FakeKey(XCB_KEY_PRESS, alt_key->first);
  FakeKey(XCB_KEY_PRESS, key->first);
  FakeKey(XCB_KEY_RELEASE, key->first);
  if (alt && alt_key) FakeKey(XCB_KEY_RELEASE, alt_key->first);
  if (shift && shift_key) FakeKey(XCB_KEY_RELEASE, shift_key->first);
  std::this_thread::sleep_for(kInputGap);
}

// A character without a key makes Key throw, and those before it have been typed by then.
void XClient::Type(std::string_view text) {
  // Printable ASCII characters are their own keysyms.
  for (const char c : text) Key(static_cast<unsigned char>(c));
}

void XClient::Focus(xcb_window_t window) {
  // Should the focused window stop being viewable, the focus reverts to the pointer's root rather
  // than to nothing.
  xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window,
                      XCB_CURRENT_TIME);
  Sync();
  std::this_thread::sleep_for(kInputGap);
}

void XClient::Move(xcb_window_t window, QPoint to) {
  // Negative positions survive the cast: -10 becomes 4294967286, whose bits the server reads as
  // -10 again.
  const uint32_t values[] = {static_cast<uint32_t>(to.x()),
                             static_cast<uint32_t>(to.y())};
  xcb_configure_window(connection_, window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
  Sync();
}

void XClient::Raise(xcb_window_t window) {
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE,
                       &above);
  Sync();
}

void XClient::AskToClose(xcb_window_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom("WM_PROTOCOLS");
  message.data.data32[0] = Atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the message goes to the client that created the window, whatever
  // events it has selected.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  Sync();
}

QImage XClient::Grab(xcb_window_t window) const {
  const QRect area = Geometry(window);
  // The server refuses an image of a window that is unmapped or reaches past the screen; the
  // result is then a null image.
  Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                    static_cast<uint16_t>(area.width()),
                    static_cast<uint16_t>(area.height()), ~0u),
      nullptr));
  // A 24-bit screen, as the driver's Xvfb has, gives 32 bits a pixel.
  if (!reply || reply->depth != 24 || area.isEmpty()) return {};
  const int length = xcb_get_image_data_length(reply.get());
  // A 50x50 window needs 50 * 50 * 4 = 10000 bytes; with fewer, QImage would read past the reply.
  if (length < area.width() * area.height() * 4) return {};
  // This QImage only points into the reply's memory, which goes when the function returns, so
  // copy() gives the caller pixels of its own.
  return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(),
                area.width() * 4, QImage::Format_RGB32)
      .copy();
}

}  // namespace vantrel::e2e
