// The side view of the applied weather in the stand-in simulator's window:
// draws a WeatherPicture (weather_picture.h) with Qt's painter, the ground at
// the bottom and 40,000 ft at the top. It holds no weather of its own.
#pragma once

#include <QPoint>
#include <QWidget>

#include "weather_picture.h"

class QPainter;

namespace vantrel::standin {

class SideView : public QWidget {
  Q_OBJECT

 public:
  explicit SideView(QWidget* parent = nullptr);

  void SetPicture(WeatherPicture picture);
  const WeatherPicture& picture() const { return picture_; }

  // The point of the drawing at `across` (0 the left edge of the sky, 1 its
  // right edge) and `feet` above sea level.
  QPoint PointAt(double across, double feet) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Layout;

  QRect Sky() const;
  double Y(double feet) const;
  Layout LayOut() const;

  // The passes of the drawing, from the back to the front.
  void DrawSky(QPainter& painter, const Layout& layout) const;
  void DrawAltitudeScale(QPainter& painter, const Layout& layout) const;
  void DrawHaze(QPainter& painter, const Layout& layout) const;
  void DrawPrecipitation(QPainter& painter, const Layout& layout) const;
  void DrawCloudLayers(QPainter& painter, const Layout& layout) const;
  void DrawTemperatureLayers(QPainter& painter, const Layout& layout) const;
  void DrawWinds(QPainter& painter, const Layout& layout) const;
  void DrawGround(QPainter& painter, const Layout& layout) const;
  void DrawLabels(QPainter& painter, const Layout& layout) const;
  void DrawNoWeatherNotice(QPainter& painter, const Layout& layout) const;
  void DrawCaptions(QPainter& painter, const Layout& layout) const;

  WeatherPicture picture_;
};

}  // namespace vantrel::standin
