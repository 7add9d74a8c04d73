// How long a program's window thread leaves its events unserved, seen from
// outside: a _NET_WM_PING sent to one of its windows on a connection of our
// own as soon as the last one came back, at most every 20 ms. A Qt program
// sends each ping back to the root window from its event loop, so an answer
// that is late is time the window could not serve a click, a key or a paint.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace vantrel::e2e {

class WindowPing {
 public:
  using Clock = std::chrono::steady_clock;
  struct Gap {
    std::chrono::milliseconds length{0};
    Clock::time_point start;
  };

  // Throws when the display cannot be opened.
  WindowPing(const std::string& display, xcb_window_t window);
  ~WindowPing();
  WindowPing(const WindowPing&) = delete;
  WindowPing& operator=(const WindowPing&) = delete;

  // The longest wait for an answer so far, the one still awaited included.
  Gap Longest() const;
  int answered() const { return answered_; }

 private:
  void Run();
  void Send(uint32_t number);
  bool Awaited() const;
  // Takes the answer to the ping awaited, once.
  void Answered();

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0;
  xcb_atom_t ping_ = 0;
  mutable std::mutex mutex_;
  Gap longest_;
  Clock::time_point sent_;
  bool awaited_ = false;
  std::atomic<int> answered_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace vantrel::e2e
