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

  QLabel* WindLabel() const { return label1_; }
  QLabel* TemperatureLabel() const { return label2_; }

 private:
  QLabel* label1_;
  QLabel* label2_;
  QTimer timer1_;
};

// Opens the notice for the overrides in use; it deletes itself on closing.
WXNotice* ShowWXNotice(const CustomWeather& custom);

}  // namespace vantrel
