// The window layer over X11, through the xcb connection Qt already has. On
// another platform (or Qt's offscreen one) no simulator window is ever found.
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <optional>

#include "shell/window_layer.h"
#include "x11/x11.h"

namespace vantrel {

namespace {

using x11::Reply;

xcb_connection_t* Connection() {
  if (qGuiApp == nullptr) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Sends what Qt has queued, so a re-parenting is done when the call returns.
void Flush() {
  if (xcb_connection_t* connection = Connection()) xcb_flush(connection);
}

// The events this program asks for on `window`, changed by `add` and
// `remove`; false when the window does not exist (any more).
bool ChangeEventMask(xcb_connection_t* connection, xcb_window_t window,
                     uint32_t add, uint32_t remove) {
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(
          connection, xcb_get_window_attributes(connection, window), &error));
  Reply<xcb_generic_error_t> failed(error);
  if (!attributes) return false;
  const uint32_t mask[] = {(attributes->your_event_mask | add) & ~remove};
  Reply<xcb_generic_error_t> refused(xcb_request_check(
      connection, xcb_change_window_attributes_checked(
                      connection, window, XCB_CW_EVENT_MASK, mask)));
  return !refused;
}

}  // namespace

// Sees every event of the connection before Qt does: the destruction of the
// window the strip is in, and the errors about windows known to be gone.
class WindowLayer::HostWatch final : public QAbstractNativeEventFilter {
 public:
  explicit HostWatch(WindowLayer& layer) : layer_(layer) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~HostWatch() override {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      app->removeNativeEventFilter(this);
    }
  }

  bool nativeEventFilter(const QByteArray& type, void* message,
                         qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind == 0) {
      return Expected(*static_cast<const xcb_generic_error_t*>(message));
    }
    if (kind == XCB_DESTROY_NOTIFY) {
      const auto* destroyed =
          static_cast<const xcb_destroy_notify_event_t*>(message);
      if (layer_.host_id_ != 0 && destroyed->window == layer_.host_id_) {
        layer_.dead_.insert(layer_.host_id_);
        if (layer_.embedded_) {
          layer_.dead_.insert(layer_.embedded_->internalWinId());
        }
        // Qt is in the middle of its event handling here: the strip is
        // taken back once that is over.
        QMetaObject::invokeMethod(
            &layer_.lifetime_,
            [layer = &layer_, host = layer_.host_id_] {
              layer->HostDestroyed(host);
            },
            Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  // A request about a dead window fails, and so does every use of a
  // graphics context Qt asked for on one (its number names nothing then).
  bool Expected(const xcb_generic_error_t& error) {
    if (layer_.dead_.count(error.resource_id) > 0) {
      if (error.major_code == XCB_CREATE_GC) lost_context_ = true;
      return true;
    }
    return lost_context_ && error.error_code == XCB_G_CONTEXT;
  }

  WindowLayer& layer_;
  bool lost_context_ = false;
};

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
WindowLayer::WindowLayer() = default;

WindowLayer::~WindowLayer() {
  delete move_;
  watch_.reset();
}

NativeWindow WindowLayer::FindTopLevelWindow(std::string_view class_name) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return 0;
  return x11::FindClientWindow(connection, class_name);
}

bool WindowLayer::Embed(QWidget& widget, NativeWindow parent,
                        std::function<void()> gone) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return false;
  // Its destruction is to be heard of; a window that is already gone is
  // found out here, before the strip goes anywhere.
  if (!ChangeEventMask(connection, static_cast<xcb_window_t>(parent),
                       XCB_EVENT_MASK_STRUCTURE_NOTIFY, 0)) {
    return false;
  }
  if (!watch_) watch_ = std::make_unique<HostWatch>(*this);
  dead_.erase(parent);  // a new window may get the number of a dead one
  // Inside its own program the strip is a plain child of the main window;
  // in another program's window it becomes a window of its own, painted
  // from a buffer of its own (the main window's buffer ends at the main
  // window's edge, and the strip lies beyond it).
  // Pressed before the news of the old host's end was taken in: the
  // widget's window went with it.
  if (widget.internalWinId() != 0 && dead_.count(widget.internalWinId()) > 0) {
    ForgetDeadWindow(widget);
  }
  const QPoint position = Position(widget);
  if (!widget.isWindow()) {
    widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  }
  widget.winId();
  QWindow* own = widget.windowHandle();
  if (own == nullptr) return false;
  // X gives a key to the window under the pointer that asks for keys, or
  // else to its parent: without asking, the strip leaves them to the
  // simulator, which the pilot flies with the keyboard.
  ChangeEventMask(connection, static_cast<xcb_window_t>(widget.winId()), 0,
                  XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
  QPointer<QWindow> old_host = host_;
  QWindow* host = QWindow::fromWinId(static_cast<WId>(parent));
  own->setParent(host);
  host_ = host;
  host_id_ = parent;
  embedded_ = &widget;
  host_gone_ = std::move(gone);
  MoveTo(widget, position);
  widget.show();
  Flush();
  // The wrapper of the earlier parent goes only now that the strip's window
  // is no longer its child: deleting it earlier would take the strip along.
  if (old_host && old_host != host_) old_host->deleteLater();
  return true;
}

void WindowLayer::HostDestroyed(NativeWindow host) {
  if (host != host_id_) return;  // embedded elsewhere meanwhile
  if (move_ != nullptr) move_->Finish();
  std::function<void()> gone = std::move(host_gone_);
  host_gone_ = nullptr;
  if (QWidget* widget = embedded_) {
    ForgetDeadWindow(*widget);
    widget->hide();
  } else {
    TakeBack();
  }
  if (gone) gone();
}

// Not native, the widget loses its dead window on the way back into its
// parent widget; the next embedding makes a new one.
void WindowLayer::ForgetDeadWindow(QWidget& widget) {
  widget.setAttribute(Qt::WA_NativeWindow, false);
  TakeBack(widget);
}

void WindowLayer::TakeBack(QWidget& widget) {
  if (widget.isWindow() && widget.parentWidget() != nullptr) {
    const QPoint position = Position(widget);
    widget.setWindowFlags(Qt::Widget);
    widget.move(position);
    Flush();
  }
  TakeBack();
}

void WindowLayer::TakeBack() {
  if (host_) host_->deleteLater();
  host_ = nullptr;
  host_id_ = 0;
  embedded_ = nullptr;
  host_gone_ = nullptr;
}

void WindowLayer::StartMove(QWidget& widget, QPoint press_in_widget,
                            QPointF press_global, std::function<void()> done) {
  if (move_ != nullptr) move_->Finish();
  std::optional<QSize> parent_size;
  xcb_connection_t* connection = Connection();
  if (host_id_ != 0 && connection != nullptr) {
    if (const auto geometry =
            x11::Geometry(connection, static_cast<xcb_window_t>(host_id_))) {
      parent_size = QSize(geometry->width, geometry->height);
    }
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
  const auto geometry =
      x11::Geometry(connection, static_cast<xcb_window_t>(widget.winId()));
  return geometry ? QPoint(geometry->x, geometry->y) : widget.pos();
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
