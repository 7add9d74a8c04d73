// The ticker strip `Pic`: a one-line ticker and a letter keypad in a black
// area framed by grey lines. It lies below the main window's visible area and
// is hidden until it is shown there or embedded in the simulator's window,
// where the pilot drags it about with the mouse.
//
// This widget owns the strip's controls and their layout and carries out
// what the ticker and the keypad decide; the embedding and the dragging go
// through the window layer. It lives on the window thread; only
// StripVisible() may be asked from another thread.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/frontend.h"
#include "core/simulator_settings.h"
#include "program/keypad.h"
#include "program/thread_priority.h"
#include "program/ticker.h"
#include "shell/qt_step_timer.h"
#include "shell/window_layer.h"

namespace vantrel {

class Dialogs;

inline constexpr const char* kNoticeTitle = "Notice!";
inline constexpr const char* kSimulatorNotDetected =
    "Flight Simulator is not detected! Please load Flight Simulator and try "
    "again. ";
inline constexpr const char* kSimulatorWindowClosed =
    "The simulator window closed; press Weather Window when it is back";

// What the strip reads from the main window, and where "Send" goes.
struct StripEnvironment {
  TickerSettings settings;  // the rate box and "Optimize"
  // "Send" with the typed entry: the main window finds its briefing on the
  // worker and scrolls it.
  std::function<void(std::string entry)> send;
  // The ticker's step timer and priority; the desktop's own when not given.
  StepTimer* timer = nullptr;
  ThreadPriority* priority = nullptr;
  // The class of the simulator's top-level window the strip goes into, as
  // the simulator library's settings name it.
  std::string window_class = kDefaultWindowClass;
  // A text of the strip's own for the status line.
  std::function<void(std::string_view text)> show_status = {};
};

// A black box with cyan text written at its top left corner, kept until it
// is cleared.
class PrintedBox final : public QWidget {
 public:
  explicit PrintedBox(QWidget* parent) : QWidget(parent) {}
  void Print(const QString& text);
  void Clear();
  const QString& printed() const { return printed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString printed_;
};

class StripWidget final : public QWidget, public TickerView, public KeypadView {
  Q_OBJECT

 public:
  static constexpr int kKeyCount = vantrel::kKeyCount;
  static constexpr int kEntryKey = vantrel::kEntryKey;
  static constexpr int kClearKey = vantrel::kClearKey;
  static constexpr int kSendKey = vantrel::kSendKey;
  static constexpr int kBorderCount = 4;  // top, right, bottom, left

  StripWidget(QWidget* parent, Dialogs& dialogs);
  ~StripWidget() override;

  // Gives the strip what its ticker and keypad read; before this the keys
  // and the ticker do nothing.
  void Connect(StripEnvironment env);

  // Start-up: the entry line emptied, the letter keys "A" to "Z".
  void SetKeypadCaptions();

  // Start-up: the strip fitted around the black area, framed by the lines.
  void LayOut();

  // Shows the strip inside the main window (no embedding).
  void ShowInMainWindow();

  // Embeds the strip in the simulator's main window, looked up anew each
  // time; tells the user when the simulator is not running. When that
  // window closes later, the strip comes back hidden, a running scroll ends,
  // and the status line says so.
  void ParentWindow();

  // The simulator window of the last lookup; 0 when none was found.
  NativeWindow SimWindow() const { return sim_window_; }

  QLabel* Key(int index) const { return keys_[static_cast<size_t>(index)]; }
  QWidget* Border(int index) const {
    return borders_[static_cast<size_t>(index)];
  }
  PrintedBox* BlackArea() const { return black_area_; }
  PrintedBox* ScrollBox() const { return scroll_box_; }
  const std::string& entry() const { return entry_; }

  // Shown in the main window or embedded in the simulator's window; may be
  // asked from any thread.
  bool StripVisible() const { return shown_.load(); }
  // A scroll runs, from its request until the strip is idle again.
  bool TickerBusy() const;
  // Starts scrolling the text and returns at once; a scroll that runs takes
  // the newer text over. ScrollEnded() follows when the strip is idle again.
  void ScrollTicker(std::string_view text);

 signals:
  void ScrollEnded();

 protected:
  // Keeps the answer of StripVisible() up to date.
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  int KeyIndex(const QObject* object) const;
  bool IsBorder(const QObject* object) const;
  void RememberPress(const QWidget& source, const QMouseEvent& event);
  void FormDrag();
  void FocusSimWindow();
  void SimWindowClosed();
  // The label sizes itself to the text; returns its width.
  int ShowOnEntryRow(std::string_view text);

  // TickerView
  int BlackAreaWidth() const override { return black_area_->width(); }
  int ScrollBoxLeft() const override { return scroll_box_->x(); }
  int ScrollBoxWidth() const override { return scroll_box_->width(); }
  void MoveScrollBox(int left) override;
  void SetScrollBoxWidth(int width) override;
  int SetEntryCaption(std::string_view caption) override;
  void SetEntryVisible(bool visible) override;
  void WriteOnBlackArea(std::string_view text) override;
  void ClearBlackArea() override;
  void WriteOnScrollBox(std::string_view text) override;
  void ClearScrollBox() override;

  // KeypadView
  std::string Caption(int key) const override;
  void SetCaption(int key, std::string_view caption) override;
  std::string Entry() const override { return entry_; }
  void SetEntry(std::string_view entry) override;
  void DragStrip() override { FormDrag(); }
  void TakeStripBack() override;

  Dialogs& dialogs_;
  PrintedBox* black_area_ = nullptr;
  PrintedBox* scroll_box_ = nullptr;
  std::array<QLabel*, kKeyCount> keys_{};
  std::array<QWidget*, kBorderCount> borders_{};

  QtStepTimer own_timer_;
  NiceThreadPriority own_priority_;
  std::unique_ptr<Ticker> ticker_;
  std::unique_ptr<Keypad> keypad_;
  WindowLayer window_layer_;
  NativeWindow sim_window_ = 0;
  std::string window_class_ = kDefaultWindowClass;
  std::function<void(std::string_view)> show_status_;
  std::string entry_;  // the typed entry; the ticker borrows its row
  std::atomic<bool> shown_{false};
  QPoint press_in_strip_;
  QPointF press_global_;
};

}  // namespace vantrel
