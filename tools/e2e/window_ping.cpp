/*
 * Measures how long a window's program takes to answer pings, on an X connection that one
 * background thread serves. The constructor prepares the atoms and the root window's event mask
 * before it starts Run, which relies on them. Run sends one ping at a time, waits for its echo and
 * keeps the longest wait. sent_, awaited_ and longest_ are shared with callers of Longest under
 * mutex_. The destructor joins the thread before it closes the connection.
 */
#include "window_ping.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vantrel::e2e {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kInterval(20);

xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)),
                      name),
      nullptr);
  const xcb_atom_t atom =
      reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

WindowPing::WindowPing(const std::string& display, xcb_window_t window)
    : window_(window) {
  connection_ = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection_)) {
    // XCB hands back an object even when connecting failed, and it must be released here: a
    // constructor that throws never reaches the destructor.
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot open display " + display);
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  protocols_ = Intern(connection_, "WM_PROTOCOLS");
  ping_ = Intern(connection_, "_NET_WM_PING");
  // The answers go to the root window, to whoever listens there for
  // changes of its structure.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection_);
  thread_ = std::thread([this] { Run(); });
}

WindowPing::~WindowPing() {
  stopping_ = true;
  thread_.join();
  xcb_disconnect(connection_);
}

WindowPing::Gap WindowPing::Longest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto waited =
      std::chrono::duration_cast<milliseconds>(Clock::now() - sent_);
  // With a longest gap of 40 ms and a ping sent 55 ms ago, this gives 55 ms; once nothing is
  // awaited, sent_ no longer counts.
  return awaited_ && waited > longest_.length ? Gap{waited, sent_} : longest_;
}

void WindowPing::Send(uint32_t number) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window_;
  event.type = protocols_;
  event.data.data32[0] = ping_;
  event.data.data32[1] = number;  // the time field, which Qt sends back
  event.data.data32[2] = window_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_ = Clock::now();
    awaited_ = true;
  }
  xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}

bool WindowPing::Awaited() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return awaited_;
}

void WindowPing::Answered() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!awaited_) return;
  const auto waited =
      std::chrono::duration_cast<milliseconds>(Clock::now() - sent_);
  if (waited > longest_.length) longest_ = {waited, sent_};
  awaited_ = false;
  ++answered_;
}

void WindowPing::Run() {
  uint32_t number = 1;
  Send(number);
  Clock::time_point next = Clock::now() + kInterval;
  while (!stopping_) {
    // An answer after 60 ms is followed at once by the next ping; after one of 3 ms, the next
    // waits out the interval.
    if (!Awaited() && Clock::now() >= next) {
      Send(++number);
      next = Clock::now() + kInterval;
    }
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    // The 5 ms limit lets the loop notice stopping_ and a due ping when no event comes.
    poll(&readable, 1, 5);
    // Empties the queue, since poll sees only bytes still on the socket and not events XCB has
    // already read.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      const auto* message =
          reinterpret_cast<const xcb_client_message_event_t*>(event);
      // The mask drops the bit that marks events sent by clients; the number rejects the echo of
      // any other ping.
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
          message->type == protocols_ && message->data.data32[0] == ping_ &&
          message->data.data32[1] == number) {
        Answered();
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection_)) return;
  }
}

}  // namespace vantrel::e2e
