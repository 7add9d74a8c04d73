// The ticker strip `Pic`: a one-line ticker and a letter keypad in a black
// area framed by grey lines. It lies below the main window's visible area and
// is hidden until it is shown there or embedded in the simulator's window.
//
// This widget owns the strip's controls and their layout; the ticker's
// scrolling, the keypad's keys, the embedding and the dragging plug in here.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <string_view>

#include "shell/ticker_port.h"

namespace vantrel {

class Dialogs;

class StripWidget final : public QWidget, public TickerPort {
  Q_OBJECT

 public:
  static constexpr int kKeyCount = 29;  // KeyPad(0) to KeyPad(28)
  static constexpr int kEntryKey = 28;  // the entry and ticker line
  static constexpr int kClearKey = 26;
  static constexpr int kSendKey = 27;
  static constexpr int kBorderCount = 4;  // top, right, bottom, left

  StripWidget(QWidget* parent, Dialogs& dialogs);

  // Start-up: the entry line emptied, the letter keys "A" to "Z".
  void SetKeypadCaptions();

  // Start-up: the strip fitted around the black area, framed by the lines.
  void LayOut();

  // Shows the strip inside the main window (no embedding).
  void ShowInMainWindow();

  // Embeds the strip in the simulator's main window; tells the user when
  // the simulator is not running.
  void ParentWindow();

  QLabel* Key(int index) const { return keys_[static_cast<size_t>(index)]; }
  QWidget* Border(int index) const {
    return borders_[static_cast<size_t>(index)];
  }
  QWidget* Picture2() const { return picture2_; }
  QWidget* ScrollBox() const { return scroll_box_; }

  // TickerPort
  bool StripVisible() const override { return !isHidden(); }
  bool TickerBusy() const override { return ticker_busy_; }
  void ScrollTicker(std::string_view text) override;

 private:
  void BuildControls();

  Dialogs& dialogs_;
  QWidget* picture2_ = nullptr;
  QWidget* scroll_box_ = nullptr;
  std::array<QLabel*, kKeyCount> keys_{};
  std::array<QWidget*, kBorderCount> borders_{};
  bool ticker_busy_ = false;
};

}  // namespace vantrel
