// The notice window "Custom Weather": which override files are in use. It
// shows itself without holding up start-up and closes after 1.3 seconds.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "simweather/custom_weather.h"

namespace vantrel {

class WXNotice final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShowMilliseconds = 1300;

  explicit WXNotice(const CustomWeather& custom);

  QLabel* WindLabel() const { return wind_label_; }
  QLabel* TemperatureLabel() const { return temperature_label_; }

 private:
  QLabel* wind_label_;
  QLabel* temperature_label_;
  QTimer close_timer_;
};

// Opens the notice for the overrides in use; it deletes itself on closing.
WXNotice* ShowWXNotice(const CustomWeather& custom);

}  // namespace vantrel
