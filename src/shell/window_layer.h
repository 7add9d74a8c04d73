// The few window services the strip needs from the platform: find the
// simulator's main window by its class, put the strip inside it and take it
// back, follow that window's life, move the strip with the mouse inside its
// parent, and give a window the keyboard focus. One implementation per
// platform; this one speaks X11.
//
// Another program's window can go at any moment, and the strip's own window
// goes with it. The layer watches the window the strip is in; when it is
// destroyed, the strip comes back into its own program, hidden, its dead
// window forgotten (the window system's complaints about it are expected and
// kept quiet), and a new one is made when the strip is embedded again.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>

class QWidget;

namespace vantrel {

// A platform window id; 0 is none.
using NativeWindow = uint64_t;

class WindowLayer {
 public:
  WindowLayer();
  ~WindowLayer();
  WindowLayer(const WindowLayer&) = delete;
  WindowLayer& operator=(const WindowLayer&) = delete;

  // The top-level window whose class is `class_name`, compared exactly; 0
  // when there is none or no window system to ask.
  static NativeWindow FindTopLevelWindow(std::string_view class_name);

  // Makes `widget` a native child window of `parent` and shows it; it keeps
  // its position, now counted in the parent's client area. The widget's
  // window takes the mouse only: keys pressed while the pointer rests on it
  // go on to `parent`, as if it were not there. When `parent` is destroyed
  // later, the widget is taken back (hidden) and `gone` is called. False,
  // and nothing changed, when `parent` no longer exists.
  bool Embed(QWidget& widget, NativeWindow parent,
             std::function<void()> gone = {});

  // Puts `widget` back into its parent widget; it is hidden then.
  void TakeBack(QWidget& widget);

  // Moves `widget` with the mouse from the press just received (at
  // `press_in_widget` in the widget, `press_global` on the screen) until the
  // button is released, the pointer kept inside the widget's parent; then
  // calls `done`.
  void StartMove(QWidget& widget, QPoint press_in_widget, QPointF press_global,
                 std::function<void()> done);

  // Gives `window` the keyboard focus; does nothing for 0.
  static void GiveFocus(NativeWindow window);

  // The window `widget` is embedded in; 0 when it is in its own program.
  NativeWindow EmbeddedIn() const { return host_id_; }

 private:
  class MoveFilter;
  class HostWatch;

  // The embedding's host `host` was destroyed, and the widget's window
  // with it.
  void HostDestroyed(NativeWindow host);
  void ForgetDeadWindow(QWidget& widget);
  // Forgets the host.
  void TakeBack();

  // The widget's place in its parent, and a move there.
  QPoint Position(QWidget& widget) const;
  void MoveTo(QWidget& widget, QPoint to);

  // Ends the connections of the move filters' signals with the layer: a
  // finished filter waits for its deferred deletion and may outlive it.
  QObject lifetime_;
  QPointer<QWindow> host_;  // the foreign parent, wrapped
  NativeWindow host_id_ = 0;
  MoveFilter* move_ = nullptr;
  QPointer<QWidget> embedded_;  // the widget in the host
  std::function<void()> host_gone_;
  std::unique_ptr<HostWatch> watch_;
  // Windows that no longer exist: the errors the window system reports
  // about them (a request of Qt's that crossed their end) are expected.
  std::set<NativeWindow> dead_;
};

}  // namespace vantrel
