// The few window services the strip needs from the platform: find the
// simulator's main window by its class, put the strip inside it and take it
// back, move the strip with the mouse inside its parent, and give a window
// the keyboard focus. One implementation per platform; this one speaks X11.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <string_view>

class QWidget;

namespace vantrel {

// A platform window id; 0 is none.
using NativeWindow = uint64_t;

class WindowLayer {
 public:
  WindowLayer() = default;
  ~WindowLayer();
  WindowLayer(const WindowLayer&) = delete;
  WindowLayer& operator=(const WindowLayer&) = delete;

  // The top-level window whose class is `class_name`, compared exactly; 0
  // when there is none or no window system to ask.
  static NativeWindow FindTopLevelWindow(std::string_view class_name);

  // Makes `widget` a native child window of `parent` and shows it; it keeps
  // its position, now counted in the parent's client area.
  void Embed(QWidget& widget, NativeWindow parent);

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

  // The widget's place in its parent, and a move there.
  QPoint Position(QWidget& widget) const;
  void MoveTo(QWidget& widget, QPoint to);

  // Ends the connections of the move filters' signals with the layer: a
  // finished filter waits for its deferred deletion and may outlive it.
  QObject lifetime_;
  QPointer<QWindow> host_;  // the foreign parent, wrapped
  NativeWindow host_id_ = 0;
  MoveFilter* move_ = nullptr;
};

}  // namespace vantrel
