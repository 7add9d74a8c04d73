/*
 * Builds the strip out of labels and plain boxes and passes presses and texts between them, the
 * keypad, the ticker and the window layer. One event filter sees the presses on the child controls
 * and either hands them to the keypad or starts a drag, while the ticker and the keypad write back
 * through the view overrides. The typed entry and the scrolling text share one label, so entry_
 * keeps the typed text apart from what that row shows. Connect() creates the ticker and the
 * keypad, so code that can run before it tests them for null.
 */
#include "shell/strip_widget.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <optional>
#include <string>

#include "program/outside_view.h"
#include "shell/dialogs.h"
#include "shell/window_look.h"

namespace vantrel {

namespace {

// In twips inside the black area: the scroll box takes the first 240, and two rows of 240 fill the
// rest of its 720.
constexpr int kKeyTops[] = {240, 480};
// The step is 225, one key's width, except from 1350 to 1560 and from 2235 to 2445, where it is
// 210 and the neighbours overlap by one pixel. The last key ends at 2895, where "Clear" and "Send"
// begin.
constexpr int kKeyLefts[] = {0,    225,  450,  675,  900,  1125, 1350,
                             1560, 1785, 2010, 2235, 2445, 2670};
constexpr int kLettersPerRow = 13;

const QColor kStripGrey(224, 224, 224);
const QColor kBorderGrey(128, 128, 128);

QLabel* MakeKey(QWidget* parent, const QString& name, const QString& caption,
                const QRect& rect, Qt::Alignment alignment) {
  // The Qt parent owns the label and deletes it, so the pointers kept in keys_ must not be deleted
  // by hand.
  auto* key = new QLabel(caption, parent);
  key->setObjectName(name);
  key->setFont(StatusFont());
  key->setAlignment(alignment);
  key->setGeometry(rect);
  Paint(*key, Qt::black, kCyan);
  return key;
}

PrintedBox* MakeBox(QWidget* parent, const char* name, const QRect& rect) {
  auto* box = new PrintedBox(parent);
  box->setObjectName(name);
  box->setFont(StatusFont());
  box->setGeometry(rect);
  Paint(*box, Qt::black, kCyan);
  return box;
}

// Gives nothing for the extra buttons of a mouse, so the event filter swallows such a press on a
// key without telling the keypad.
std::optional<MouseButton> KeyButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::kLeft;
    case Qt::RightButton:
      return MouseButton::kRight;
    case Qt::MiddleButton:
      return MouseButton::kMiddle;
    default:
      return std::nullopt;
  }
}

}  // namespace

void PrintedBox::Print(const QString& text) {
  printed_ = text;
  update();
}

void PrintedBox::Clear() {
  if (printed_.isEmpty()) return;
  printed_.clear();
  update();
}

void PrintedBox::paintEvent(QPaintEvent*) {
  if (printed_.isEmpty()) return;
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  // drawText() takes the baseline, not the top, so the point lies one ascent down to bring the
  // text's top to the box's top edge.
  painter.drawText(QPoint(0, QFontMetrics(font()).ascent()), printed_);
}

StripWidget::StripWidget(QWidget* parent, Dialogs& dialogs)
    : QWidget(parent), dialogs_(dialogs) {
  setObjectName("Pic");
  setGeometry(TwipsRect(75, 3135, 3570, 1200));
  Paint(*this, kStripGrey, Qt::black);
  BuildControls();
}

StripWidget::~StripWidget() = default;

void StripWidget::BuildControls() {
  black_area_ = MakeBox(this, "Picture2", TwipsRect(30, 30, 3480, 720));
  scroll_box_ = MakeBox(black_area_, "ScrollBox", TwipsRect(0, 0, 3480, 240));

  // Captions stand at the top of their keys, centred across them.
  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
  for (int i = 0; i < 2 * kLettersPerRow; ++i) {
    // Index 15, the letter P, gives row 1 and column 2, so its key stands at 450, 480 twips, which
    // is pixel 30, 32 of the black area.
    const int row = i / kLettersPerRow;
    const int column = i % kLettersPerRow;
    keys_[static_cast<size_t>(i)] =
        MakeKey(black_area_, QString("KeyPad(%1)").arg(i), QString(),
                TwipsRect(kKeyLefts[column], kKeyTops[row], 225, 240), centred);
  }
  keys_[kClearKey] = MakeKey(black_area_, "KeyPad(26)", "Clear",
                             TwipsRect(2895, 240, 585, 240), centred);
  keys_[kSendKey] = MakeKey(black_area_, "KeyPad(27)", "Send",
                            TwipsRect(2895, 480, 585, 240), centred);
  // A child of the scroll box, so moving the box carries the entry row along with it.
  keys_[kEntryKey] =
      MakeKey(scroll_box_, "KeyPad(28)", "Weather for KATL...",
              TwipsRect(0, 0, 1875, 240), Qt::AlignLeft | Qt::AlignTop);

  for (int i = 0; i < kBorderCount; ++i) {
    auto* line = new QWidget(this);
    line->setObjectName(QString("Border(%1)").arg(i));
    Paint(*line, kBorderGrey, kBorderGrey);
    borders_[static_cast<size_t>(i)] = line;
  }

  // With the filter the strip learns which child was pressed. Presses on its own bare surface do
  // not pass here and arrive in mousePressEvent().
  black_area_->installEventFilter(this);
  scroll_box_->installEventFilter(this);
  for (QLabel* key : keys_) key->installEventFilter(this);
  for (QWidget* line : borders_) line->installEventFilter(this);
}

void StripWidget::Connect(StripEnvironment env) {
  // The strip's own timer and priority are declared before ticker_ in the class, so they are
  // destroyed after it.
  StepTimer& timer = env.timer != nullptr ? *env.timer : own_timer_;
  ThreadPriority& priority =
      env.priority != nullptr ? *env.priority : own_priority_;
  ticker_ = std::make_unique<Ticker>(*this, timer, priority,
                                     std::move(env.settings), [this] {
                                       NoteShown("Ticker done", "");
                                       emit ScrollEnded();
                                     });
  keypad_ =
      std::make_unique<Keypad>(KeypadEnvironment{*this, std::move(env.send)});
  window_class_ = std::move(env.window_class);
  show_status_ = std::move(env.show_status);
}

void StripWidget::SetKeypadCaptions() {
  SetEntry("");
  for (int i = 0; i < 2 * kLettersPerRow; ++i) {
    keys_[static_cast<size_t>(i)]->setText(QString(QChar('A' + i)));
  }
}

void StripWidget::LayOut() {
  // The black area is 232 by 48 pixels, so the strip becomes 236 by 52. The top and left lines
  // touch the black area, while one grey pixel stays between it and the right and bottom lines.
  resize(black_area_->width() + 4, black_area_->height() + 4);
  black_area_->move(2, 2);
  const int w = width();
  const int h = height();
  borders_[0]->setGeometry(1, 1, w - 3, 1);
  borders_[1]->setGeometry(w - 1, 0, 1, h);
  borders_[2]->setGeometry(0, h - 1, w, 1);
  borders_[3]->setGeometry(1, 1, 1, h - 3);
}

void StripWidget::ShowInMainWindow() { show(); }

void StripWidget::ParentWindow() {
  // Overwrites the number of the last lookup, so a failed one leaves 0 and SimWindow() reports
  // that there is none.
  sim_window_ = WindowLayer::FindTopLevelWindow(window_class_);
  if (sim_window_ == 0) {
    dialogs_.Tell(kNoticeTitle, kSimulatorNotDetected,
                  MessageIcon::kInformation);
    return;
  }
  if (!window_layer_.Embed(*this, sim_window_, [this] { SimWindowClosed(); })) {
    // Closed between the lookup and the embedding.
    sim_window_ = 0;
    dialogs_.Tell(kNoticeTitle, kSimulatorNotDetected,
                  MessageIcon::kInformation);
  }
}

// The strip's window went with the simulator's: nothing is left to scroll
// on, and the old window's number is never used again.
void StripWidget::SimWindowClosed() {
  sim_window_ = 0;
  // The strip can be embedded without Connect() having run, so both the ticker and the status
  // function may be empty here; calling an empty std::function would throw.
  if (ticker_ != nullptr) ticker_->Stop();
  if (show_status_) show_status_(kSimulatorWindowClosed);
}

void StripWidget::TakeStripBack() {
  window_layer_.TakeBack(*this);
  hide();
}

bool StripWidget::TickerBusy() const {
  return ticker_ != nullptr && ticker_->TickerBusy();
}

void StripWidget::ScrollTicker(std::string_view text) {
  if (ticker_ == nullptr) return;
  NoteShown("Ticker", text);
  ticker_->ScrollTicker(text);
}

// Shown and hidden by show() and hide(), and hidden by a change of parent
// (the embedding): each of these sends one of the events below.
bool StripWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
      // isHidden() tells only whether the strip itself was hidden, so it still counts as shown
      // while a window around it is not visible. The value is atomic because StripVisible() reads
      // it from other threads.
      shown_.store(!isHidden());
      break;
    default:
      break;
  }
  return handled;
}

// Presses on the keys go to the keypad; presses on the rest of the strip
// drag it, and a release gives the keyboard back to the simulator.
bool StripWidget::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends a double click in place of the second of two quick presses. Without it, typing "AA"
  // fast would enter a single A.
  const bool press = event->type() == QEvent::MouseButtonPress ||
                     event->type() == QEvent::MouseButtonDblClick;
  const bool release = event->type() == QEvent::MouseButtonRelease;
  if (!press && !release) return QWidget::eventFilter(watched, event);
  // The cast is valid only because the test above let nothing but mouse button events through.
  auto* mouse = static_cast<QMouseEvent*>(event);
  const int key = KeyIndex(watched);
  if (key >= 0) {
    // A release on a key is swallowed, so it does not reach the strip's own handler and move the
    // focus to the simulator.
    if (!press) return true;
    // Must come before MouseDown(): the keypad may answer with DragStrip(), which starts the move
    // from the remembered point.
    RememberPress(*static_cast<QWidget*>(watched), *mouse);
    const std::optional<MouseButton> button = KeyButton(mouse->button());
    if (button && keypad_ != nullptr) keypad_->MouseDown(key, *button);
    return true;
  }
  if (press) {
    RememberPress(*static_cast<QWidget*>(watched), *mouse);
    FormDrag();
    if (IsBorder(watched)) FocusSimWindow();
  } else {
    FocusSimWindow();
  }
  // Ends the event here; passed on, a press could travel up to the strip's mousePressEvent() and
  // start a second drag.
  return true;
}

void StripWidget::mousePressEvent(QMouseEvent* event) {
  RememberPress(*this, *event);
  FormDrag();
}

void StripWidget::mouseReleaseEvent(QMouseEvent*) { FocusSimWindow(); }

int StripWidget::KeyIndex(const QObject* object) const {
  for (int i = 0; i < kKeyCount; ++i) {
    if (keys_[static_cast<size_t>(i)] == object) return i;
  }
  return -1;
}

bool StripWidget::IsBorder(const QObject* object) const {
  for (const QWidget* line : borders_) {
    if (line == object) return true;
  }
  return false;
}

void StripWidget::RememberPress(const QWidget& source,
                                const QMouseEvent& event) {
  // The event's position is relative to the pressed control, while the move needs it relative to
  // the strip. After LayOut(), a press at 3, 4 in the black area becomes 5, 6.
  press_in_strip_ = source.mapTo(this, event.position().toPoint());
  press_global_ = event.globalPosition();
}

void StripWidget::FormDrag() {
  // The press may lie far back when the keypad asks for the drag, so both stored points are used
  // and not the mouse's present place.
  window_layer_.StartMove(*this, press_in_strip_, press_global_,
                          [this] { FocusSimWindow(); });
}

void StripWidget::FocusSimWindow() { WindowLayer::GiveFocus(sim_window_); }

void StripWidget::MoveScrollBox(int left) { scroll_box_->move(left, 0); }

void StripWidget::SetScrollBoxWidth(int width) {
  // The entry label is clipped to this box, so a box narrower than the label cuts off the end of
  // its text.
  scroll_box_->resize(width, scroll_box_->height());
}

int StripWidget::SetEntryCaption(std::string_view caption) {
  // The ticker takes the row over: what was typed is used up.
  entry_.clear();
  return ShowOnEntryRow(caption);
}

int StripWidget::ShowOnEntryRow(std::string_view text) {
  QLabel* label = keys_[kEntryKey];
  const QString shown = ToQString(text);
  label->setText(shown);
  // No layout manages the label, so it must be sized by hand whenever its text changes. An empty
  // text gives width 0.
  label->resize(QFontMetrics(label->font()).horizontalAdvance(shown),
                label->height());
  return label->width();
}

void StripWidget::SetEntryVisible(bool visible) {
  keys_[kEntryKey]->setVisible(visible);
}

void StripWidget::WriteOnBlackArea(std::string_view text) {
  black_area_->Print(ToQString(text));
}

void StripWidget::ClearBlackArea() { black_area_->Clear(); }

void StripWidget::WriteOnScrollBox(std::string_view text) {
  scroll_box_->Print(ToQString(text));
}

void StripWidget::ClearScrollBox() { scroll_box_->Clear(); }

std::string StripWidget::Caption(int key) const {
  // The key must be a valid index into keys_, since Key() does not check it.
  return Key(key)->text().toStdString();
}

void StripWidget::SetCaption(int key, std::string_view caption) {
  Key(key)->setText(ToQString(caption));
}

// While a scroll runs the row shows the scrolling text; what is typed then
// waits in the entry, for a Send during the scroll.
void StripWidget::SetEntry(std::string_view entry) {
  entry_ = std::string(entry);
  // Goes to ShowOnEntryRow() and not to SetEntryCaption(), which would empty the entry just
  // stored.
  if (!TickerBusy()) ShowOnEntryRow(entry_);
}

}  // namespace vantrel
