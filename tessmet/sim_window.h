// The stand-in simulator's main window. Its X11 class is the application
// name, "FS98MAIN", which is how Vantrel finds the simulator. It lets a person
// set the aircraft's position, publishes it for the stand-in Tessmet library,
// and shows the weather last applied through that library as each call
// arrives: layer by layer in words, and beside them as a side view. The
// aircraft's fields lie above the strip's area and the weather below it.
#pragma once

#include <QLabel>
#include <QMap>
#include <QRect>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "call_log_watch.h"
#include "weather_picture.h"

class QDoubleSpinBox;

namespace vantrel::standin {

class SideView;

// Where Vantrel's ticker strip lands in this window: its design position, 5
// pixels from the left and 209 from the top of the client area, and its
// design size. The window keeps that area free of anything to read.
inline constexpr QRect kStripArea(5, 209, 238, 80);

class SimWindow : public QWidget {
  Q_OBJECT

 public:
  explicit SimWindow(std::filesystem::path folder, QWidget* parent = nullptr);

 private:
  QWidget* BuildAircraftBox();
  QWidget* BuildStripRoom();
  QWidget* BuildWeatherBox();
  QWidget* BuildSideViewBox();
  void Move(double north, double east, double up);
  void PublishPosition();
  void ShowCalls(const std::vector<std::string>& lines, bool restarted);

  std::filesystem::path folder_;
  CallLogWatch calls_;
  QDoubleSpinBox* latitude_ = nullptr;
  QDoubleSpinBox* longitude_ = nullptr;
  QDoubleSpinBox* altitude_ = nullptr;
  QLabel* position_status_ = nullptr;
  QWidget* pad_ = nullptr;
  QMap<QString, QLabel*> weather_rows_;
  AppliedWeather weather_;
  SideView* side_view_ = nullptr;
};

}  // namespace vantrel::standin
