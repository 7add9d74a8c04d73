// The window layer over X11, through the xcb connection Qt already has. On
// another platform (or Qt's offscreen one) no simulator window is ever found.
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/window_layer.h"

namespace vantrel {

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* Connection() {
  if (qGuiApp == nullptr) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The class part of WM_CLASS ("instance\0class\0"); nothing when the window
// has no WM_CLASS, which is what marks a window manager's frame.
std::optional<std::string> WindowClass(xcb_connection_t* connection,
                                       xcb_window_t window) {
  constexpr uint32_t kMaxWords = 256;
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, kMaxWords);
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, cookie, nullptr));
  if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) {
    return std::nullopt;
  }
  const std::string value(
      static_cast<const char*>(xcb_get_property_value(reply.get())),
      static_cast<size_t>(xcb_get_property_value_length(reply.get())));
  const size_t start = value.find('\0');
  if (start == std::string::npos) return std::string();
  const size_t end = value.find('\0', start + 1);
  return value.substr(start + 1, end == std::string::npos ? std::string::npos
                                                          : end - start - 1);
}

// Children from the top of the stacking order down, as a search for a
// window by class finds the topmost first.
std::vector<xcb_window_t> Children(xcb_connection_t* connection,
                                   xcb_window_t window) {
  Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(
      connection, xcb_query_tree(connection, window), nullptr));
  if (!reply) return {};
  const xcb_window_t* first = xcb_query_tree_children(reply.get());
  const int count = xcb_query_tree_children_length(reply.get());
  return std::vector<xcb_window_t>(std::make_reverse_iterator(first + count),
                                   std::make_reverse_iterator(first));
}

// Sends what Qt has queued, so a re-parenting is done when the call returns.
void Flush() {
  if (xcb_connection_t* connection = Connection()) xcb_flush(connection);
}

std::optional<QSize> WindowSize(xcb_connection_t* connection,
                                xcb_window_t window) {
  Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(
      connection, xcb_get_geometry(connection, window), nullptr));
  if (!reply) return std::nullopt;
  return QSize(reply->width, reply->height);
}

}  // namespace

// Follows the mouse from a press on the moving widget (whose pieces hold the
// pointer until the button is released) and moves the widget by as much.
class WindowLayer::MoveFilter final : public QObject {
 public:
  MoveFilter(QWidget& widget, QPoint start, QPoint press_in_widget,
             QPointF press_global, std::optional<QSize> parent_size,
             std::function<void(QPoint)> move_to, std::function<void()> done)
      : widget_(&widget),
        press_in_widget_(press_in_widget),
        press_global_(press_global),
        start_(start),
        parent_size_(parent_size),
        move_to_(std::move(move_to)),
        done_(std::move(done)) {}

  std::function<void()> TakeDone() { return std::move(done_); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove && widget_) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->buttons() == Qt::NoButton) {
        Finish();  // the release went elsewhere
        return QObject::eventFilter(watched, event);
      }
      const QPoint moved = (mouse->globalPosition() - press_global_).toPoint();
      QPoint pointer = start_ + press_in_widget_ + moved;
      if (parent_size_) {
        // The pointer stays in the parent, and the grip on the strip with it.
        pointer.setX(std::clamp(pointer.x(), 0, parent_size_->width() - 1));
        pointer.setY(std::clamp(pointer.y(), 0, parent_size_->height() - 1));
      }
      move_to_(pointer - press_in_widget_);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      Finish();
    }
    return QObject::eventFilter(watched, event);
  }

 public:
  void Finish() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (finished_) return;
    finished_ = true;
    if (done_) done_();
    deleteLater();
  }
  bool finished() const { return finished_; }

 private:
  QPointer<QWidget> widget_;
  QPoint press_in_widget_;
  QPointF press_global_;
  QPoint start_;
  std::optional<QSize> parent_size_;
  std::function<void(QPoint)> move_to_;
  std::function<void()> done_;
  bool finished_ = false;
};

// A move's filter may still follow the mouse, or wait for its deferred
// deletion; its callbacks point into this layer, so it ends with it.
WindowLayer::~WindowLayer() { delete move_; }

NativeWindow WindowLayer::FindTopLevelWindow(std::string_view class_name) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return 0;
  // Client windows carry WM_CLASS; a reparenting window manager puts each in
  // a frame without one, so the search goes down through frames only.
  std::deque<xcb_window_t> to_visit;
  for (xcb_screen_iterator_t screen =
           xcb_setup_roots_iterator(xcb_get_setup(connection));
       screen.rem > 0; xcb_screen_next(&screen)) {
    for (xcb_window_t child : Children(connection, screen.data->root)) {
      to_visit.push_back(child);
    }
  }
  while (!to_visit.empty()) {
    const xcb_window_t window = to_visit.front();
    to_visit.pop_front();
    if (std::optional<std::string> found = WindowClass(connection, window)) {
      if (*found == class_name) return window;
      continue;
    }
    for (xcb_window_t child : Children(connection, window)) {
      to_visit.push_back(child);
    }
  }
  return 0;
}

void WindowLayer::Embed(QWidget& widget, NativeWindow parent) {
  // Inside its own program the strip is a plain child of the main window;
  // in another program's window it becomes a window of its own, painted
  // from a buffer of its own (the main window's buffer ends at the main
  // window's edge, and the strip lies beyond it).
  const QPoint position = Position(widget);
  if (!widget.isWindow()) {
    widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  }
  widget.winId();
  QWindow* own = widget.windowHandle();
  if (own == nullptr) return;
  QPointer<QWindow> old_host = host_;
  QWindow* host = QWindow::fromWinId(static_cast<WId>(parent));
  own->setParent(host);
  host_ = host;
  host_id_ = parent;
  MoveTo(widget, position);
  widget.show();
  Flush();
  // The wrapper of the earlier parent goes only now that the strip's window
  // is no longer its child: deleting it earlier would take the strip along.
  if (old_host) old_host->deleteLater();
}

void WindowLayer::TakeBack(QWidget& widget) {
  if (widget.isWindow() && widget.parentWidget() != nullptr) {
    const QPoint position = Position(widget);
    widget.setWindowFlags(Qt::Widget);
    widget.move(position);
    Flush();
  }
  if (host_) host_->deleteLater();
  host_ = nullptr;
  host_id_ = 0;
}

void WindowLayer::StartMove(QWidget& widget, QPoint press_in_widget,
                            QPointF press_global, std::function<void()> done) {
  if (move_ != nullptr) move_->Finish();
  std::optional<QSize> parent_size;
  xcb_connection_t* connection = Connection();
  if (host_id_ != 0 && connection != nullptr) {
    parent_size = WindowSize(connection, static_cast<xcb_window_t>(host_id_));
  } else if (widget.parentWidget() != nullptr) {
    parent_size = widget.parentWidget()->size();
  }
  QPointer<QWidget> moving(&widget);
  auto* filter = new MoveFilter(
      widget, Position(widget), press_in_widget, press_global, parent_size,
      [this, moving](QPoint to) {
        if (moving) MoveTo(*moving, to);
      },
      std::move(done));
  QObject::connect(filter, &QObject::destroyed, &lifetime_, [this, filter] {
    if (move_ == filter) move_ = nullptr;
  });
  move_ = filter;
  QCoreApplication::instance()->installEventFilter(filter);
}

// Embedded, the strip is a window of its own whose place in the foreign
// parent only the X server knows for sure; Qt counts a window's place on the
// screen.
QPoint WindowLayer::Position(QWidget& widget) const {
  xcb_connection_t* connection = Connection();
  if (host_id_ == 0 || connection == nullptr) return widget.pos();
  Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(
      connection,
      xcb_get_geometry(connection, static_cast<xcb_window_t>(widget.winId())),
      nullptr));
  return reply ? QPoint(reply->x, reply->y) : widget.pos();
}

void WindowLayer::MoveTo(QWidget& widget, QPoint to) {
  xcb_connection_t* connection = Connection();
  if (host_id_ == 0 || connection == nullptr) {
    widget.move(to);
    return;
  }
  const uint32_t place[] = {static_cast<uint32_t>(to.x()),
                            static_cast<uint32_t>(to.y())};
  xcb_configure_window(connection, static_cast<xcb_window_t>(widget.winId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
  xcb_flush(connection);
}

void WindowLayer::GiveFocus(NativeWindow window) {
  xcb_connection_t* connection = Connection();
  if (window == 0 || connection == nullptr) return;
  // Checked, so that a window that cannot take the focus (closed meanwhile,
  // or not shown) costs nothing but this call.
  Reply<xcb_generic_error_t> error(xcb_request_check(
      connection, xcb_set_input_focus_checked(
                      connection, XCB_INPUT_FOCUS_PARENT,
                      static_cast<xcb_window_t>(window), XCB_CURRENT_TIME)));
}

}  // namespace vantrel
