#include "side_view.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vantrel::standin {

namespace {

constexpr int kMargin = 8;
constexpr int kBelowSeaLevel = 12;  // a strip of ground under 0 ft
constexpr int kFooterLines = 4;     // three captions and the notes
constexpr double kTickFeet = 5000;
constexpr double kArrowLength = 28;
// How far above the ground the haze of a poor visibility reaches.
constexpr double kHazeFeet = 6000;

const QColor kSkyHigh(46, 92, 160);
const QColor kSkyLow(150, 196, 238);
const QColor kGround(120, 96, 64);
const QColor kClearCloud(250, 250, 252);
const QColor kOvercastCloud(118, 124, 132);
const QColor kThunderstorm(64, 68, 86);
const QColor kWarm(176, 36, 28);
const QColor kCold(24, 64, 170);

QColor Mix(const QColor& from, const QColor& to, double share) {
  const auto channel = [share](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * share));
  };
  return QColor(channel(from.red(), to.red()),
                channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString Thousands(double feet) {
  const long long whole = std::llround(feet);
  QString digits = QString::number(whole);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(at, QLatin1Char(','));
  }
  return digits;
}

void DrawArrow(QPainter& painter, QPointF centre, const WindArrow& arrow) {
  if (arrow.calm) {
    painter.drawEllipse(centre, 6, 6);
    return;
  }
  const QPointF way(arrow.dx, arrow.dy);
  const QPointF tail = centre - way * (kArrowLength / 2);
  const QPointF tip = centre + way * (kArrowLength / 2);
  painter.drawLine(tail, tip);
  // The head: two strokes back from the tip, 30 degrees either side.
  const double angle = std::atan2(arrow.dy, arrow.dx);
  for (const double side : {-1.0, 1.0}) {
    const double back = angle + M_PI + side * M_PI / 6;
    painter.drawLine(tip, tip + QPointF(std::cos(back), std::sin(back)) * 9);
  }
}

}  // namespace

SideView::SideView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SideView::SetPicture(WeatherPicture picture) {
  picture_ = std::move(picture);
  update();
}

QSize SideView::sizeHint() const { return {440, 540}; }

QSize SideView::minimumSizeHint() const { return {320, 380}; }

QRect SideView::Sky() const {
  const QFontMetrics metrics = fontMetrics();
  const int axis = metrics.horizontalAdvance(QStringLiteral("40,000")) + 12;
  const int footer = metrics.lineSpacing() * kFooterLines + kMargin;
  return QRect(
      QPoint(axis, kMargin),
      QPoint(width() - kMargin, height() - footer - kBelowSeaLevel - 1));
}

double SideView::Y(double feet) const {
  const QRect sky = Sky();
  return sky.bottom() + 1 - feet / kPictureTopFeet * sky.height();
}

QPoint SideView::PointAt(double across, double feet) const {
  const QRect sky = Sky();
  return QPoint(
      static_cast<int>(std::lround(sky.left() + across * (sky.width() - 1))),
      static_cast<int>(std::lround(Y(feet))));
}

namespace {

// The labels of the picture, each on a pale tag, moved up or down out of
// the way of the tags placed before it.
class Tags {
 public:
  Tags(QPainter& painter, QRectF bounds) : painter_(painter), bounds_(bounds) {}

  // `box` is where the tag would stand; `width` the most it may take.
  void Add(QRectF box, const QString& text, const QColor& ink,
           Qt::Alignment align) {
    const QFontMetrics metrics = painter_.fontMetrics();
    const QString shown =
        metrics.elidedText(text, Qt::ElideRight, static_cast<int>(box.width()));
    const double width = metrics.horizontalAdvance(shown) + 6;
    if (align & Qt::AlignRight) box.setLeft(box.right() - width);
    box.setWidth(width);
    const double step = box.height() + 1;
    for (const double shift : {0.0, -1.0, 1.0, -2.0, 2.0, -3.0, 3.0}) {
      const QRectF tried = box.translated(0, shift * step);
      if (!bounds_.contains(tried)) continue;
      if (std::none_of(
              placed_.begin(), placed_.end(),
              [&](const QRectF& other) { return other.intersects(tried); })) {
        box = tried;
        break;
      }
    }
    placed_.push_back(box);
    painter_.fillRect(box, QColor(255, 255, 255, 215));
    painter_.setPen(ink);
    painter_.drawText(box, Qt::AlignCenter, shown);
  }

 private:
  QPainter& painter_;
  QRectF bounds_;
  std::vector<QRectF> placed_;
};

}  // namespace

// The sky's edges and the columns within it, shared by the passes.
struct SideView::Layout {
  QRect sky;
  double left;
  double right;
  // The winds have a column of their own at the right; the clouds and the
  // temperature layers reach under it.
  double wind_column;
  double main_right;
  double arrow_x;  // the middle of the wind arrows
};

SideView::Layout SideView::LayOut() const {
  Layout layout;
  layout.sky = Sky();
  layout.left = layout.sky.left();
  layout.right = layout.sky.right() + 1;
  layout.wind_column = std::min(180.0, (layout.right - layout.left) * 0.45);
  layout.main_right = layout.right - layout.wind_column;
  layout.arrow_x = layout.right - 12 - kArrowLength / 2;
  return layout;
}

void SideView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const Layout layout = LayOut();
  DrawSky(painter, layout);
  DrawAltitudeScale(painter, layout);

  painter.setRenderHint(QPainter::Antialiasing);
  DrawHaze(painter, layout);
  DrawPrecipitation(painter, layout);
  DrawCloudLayers(painter, layout);
  DrawTemperatureLayers(painter, layout);
  DrawWinds(painter, layout);

  painter.setRenderHint(QPainter::Antialiasing, false);
  DrawGround(painter, layout);
  DrawLabels(painter, layout);
  DrawNoWeatherNotice(painter, layout);
  DrawCaptions(painter, layout);
}

void SideView::DrawSky(QPainter& painter, const Layout& layout) const {
  QLinearGradient air(0, layout.sky.top(), 0, layout.sky.bottom());
  air.setColorAt(0, kSkyHigh);
  air.setColorAt(1, kSkyLow);
  painter.fillRect(layout.sky, air);
}

// The altitude scale, in feet.
void SideView::DrawAltitudeScale(QPainter& painter,
                                 const Layout& layout) const {
  const QFontMetrics metrics = fontMetrics();
  const QColor ink = palette().windowText().color();
  const double left = layout.left;
  for (double feet = 0; feet <= kPictureTopFeet; feet += kTickFeet) {
    const double y = Y(feet);
    painter.setPen(QColor(255, 255, 255, 60));
    painter.drawLine(QPointF(left, y), QPointF(layout.right, y));
    painter.setPen(ink);
    painter.drawLine(QPointF(left - 4, y), QPointF(left, y));
    painter.drawText(
        QRectF(0, y - metrics.height() / 2.0, left - 6, metrics.height()),
        Qt::AlignRight | Qt::AlignVCenter, Thousands(feet));
  }
  painter.drawText(QRectF(0, Y(kPictureTopFeet) + metrics.height() / 2.0,
                          left - 6, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, tr("ft"));
}

// The haze of a poor visibility, thickest at the ground.
void SideView::DrawHaze(QPainter& painter, const Layout& layout) const {
  if (!(picture_.haze > 0)) return;  // NaN too
  const double ground = picture_.ground_feet;
  const double haze_top = std::min(ground + kHazeFeet, kPictureTopFeet);
  QLinearGradient haze(0, Y(ground), 0, Y(haze_top));
  haze.setColorAt(0,
                  QColor(230, 230, 230,
                         static_cast<int>(std::lround(235 * picture_.haze))));
  haze.setColorAt(1, QColor(230, 230, 230, 0));
  painter.fillRect(QRectF(QPointF(layout.left, Y(haze_top)),
                          QPointF(layout.right, Y(ground))),
                   haze);
}

// Rain as slanted strokes, snow as flakes, denser with a higher level, from
// the lowest cloud down to the ground.
void SideView::DrawPrecipitation(QPainter& painter,
                                 const Layout& layout) const {
  const std::optional<PrecipitationFall>& fall = picture_.precipitation;
  if (!fall) return;
  const double top = Y(fall->from_feet);
  const double bottom = Y(fall->to_feet);
  const int columns = static_cast<int>(std::lround(fall->level * 10));
  painter.setPen(fall->snow ? QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap)
                            : QPen(QColor(30, 60, 190), 1.4));
  for (int column = 0; column < columns; ++column) {
    // Spread without a visible grid: steps of the golden ratio.
    const double share = std::fmod(column * 0.6180339887, 1.0);
    const double x =
        layout.left + 6 + share * (layout.main_right - layout.left - 12);
    for (double y = top + 4 + std::fmod(column * 7.0, 18.0); y < bottom - 4;
         y += 18) {
      if (fall->snow) {
        painter.drawPoint(QPointF(x, y));
      } else {
        painter.drawLine(QPointF(x, y), QPointF(x - 3, y + 8));
      }
    }
  }
}

// The cloud layers, shaded by their cover: the more oktas, the greyer and
// the less of the sky shows through.
void SideView::DrawCloudLayers(QPainter& painter, const Layout& layout) const {
  for (const CloudBand& band : picture_.clouds) {
    const QColor fill = band.thunderstorm
                            ? kThunderstorm
                            : Mix(kClearCloud, kOvercastCloud, band.shade);
    QColor shown = fill;
    shown.setAlpha(static_cast<int>(std::lround(110 + 145 * band.shade)));
    const QRectF area(QPointF(layout.left, Y(band.top_feet)),
                      QPointF(layout.right, std::max(Y(band.base_feet),
                                                     Y(band.top_feet) + 2)));
    painter.fillRect(area, shown);
    painter.setPen(QPen(fill.darker(140), 1.2));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    // A layer that goes on above the picture has an open top.
    painter.setPen(QPen(fill.darker(140), 1.2,
                        band.cut_at_top ? Qt::DashLine : Qt::SolidLine));
    painter.drawLine(area.topLeft(), area.topRight());
  }
}

// The temperature layers: a dashed line at their altitude, red above
// freezing, blue at and below.
void SideView::DrawTemperatureLayers(QPainter& painter,
                                     const Layout& layout) const {
  for (const TemperatureMark& mark : picture_.temperatures) {
    painter.setPen(QPen(mark.degrees > 32 ? kWarm : kCold, 1.2, Qt::DashLine));
    painter.drawLine(QPointF(layout.left, Y(mark.at_feet)),
                     QPointF(layout.right, Y(mark.at_feet)));
  }
}

// The winds: a bracket over each layer's height at the right edge and an
// arrow in its middle, seen from above with north up, pointing the way the
// wind blows.
void SideView::DrawWinds(QPainter& painter, const Layout& layout) const {
  for (const WindArrow& arrow : picture_.winds) {
    painter.setPen(QPen(QColor(255, 255, 255, 170), 2));
    painter.drawLine(QPointF(layout.right - 4, Y(arrow.base_feet) - 2),
                     QPointF(layout.right - 4, Y(arrow.top_feet) + 2));
    painter.setPen(QPen(QColor(12, 16, 24), 2.2, Qt::SolidLine, Qt::RoundCap));
    DrawArrow(painter, QPointF(layout.arrow_x, Y(arrow.at_feet)), arrow);
  }
}

// The ground, with a strip below sea level so that it is always seen.
void SideView::DrawGround(QPainter& painter, const Layout& layout) const {
  painter.fillRect(
      QRectF(QPointF(layout.left, Y(picture_.ground_feet)),
             QPointF(layout.right, layout.sky.bottom() + 1 + kBelowSeaLevel)),
      kGround);
}

// The labels last, so that no layer hides another's.
void SideView::DrawLabels(QPainter& painter, const Layout& layout) const {
  const double tag_height = fontMetrics().height() + 2;
  const double left = layout.left;
  const double right = layout.right;
  const double main_right = layout.main_right;
  Tags tags(painter, QRectF(layout.sky).adjusted(0, 0, 0, kBelowSeaLevel));
  for (const WindArrow& arrow : picture_.winds) {
    const double y = Y(arrow.at_feet);
    const double column_left = right - layout.wind_column;
    tags.Add(
        QRectF(column_left, y - tag_height / 2,
               layout.arrow_x - kArrowLength / 2 - 6 - column_left, tag_height),
        Text(arrow.label), QColor(12, 16, 24), Qt::AlignRight);
  }
  for (const CloudBand& band : picture_.clouds) {
    const double middle = (Y(band.base_feet) + Y(band.top_feet)) / 2;
    tags.Add(QRectF(left + 4, middle - tag_height / 2, main_right - left - 8,
                    tag_height),
             Text(band.label), QColor(20, 24, 30), Qt::AlignLeft);
  }
  for (const TemperatureMark& mark : picture_.temperatures) {
    const double y = Y(mark.at_feet);
    // Above its line, or under it at the top of the picture.
    const double top =
        y - tag_height - 1 < layout.sky.top() ? y + 1 : y - tag_height - 1;
    tags.Add(QRectF(left + 4, top, main_right - left - 8, tag_height),
             Text(mark.label), mark.degrees > 32 ? kWarm : kCold,
             Qt::AlignRight);
  }
}

void SideView::DrawNoWeatherNotice(QPainter& painter,
                                   const Layout& layout) const {
  if (picture_.clouds.empty() && picture_.winds.empty() &&
      picture_.temperatures.empty() && picture_.captions.empty()) {
    painter.setPen(Qt::white);
    painter.drawText(layout.sky, Qt::AlignCenter, tr("No weather applied yet"));
  }
}

// Visibility, precipitation and pressure under the picture; what has no
// place in it after them.
void SideView::DrawCaptions(QPainter& painter, const Layout& layout) const {
  const QFontMetrics metrics = fontMetrics();
  const double left = layout.left;
  const double width = layout.right - left;
  painter.setPen(palette().windowText().color());
  const int line = metrics.lineSpacing();
  double y = layout.sky.bottom() + 1 + kBelowSeaLevel + 4;
  for (size_t at = 0; at < picture_.captions.size() && at < 3; ++at) {
    painter.drawText(QRectF(left, y + at * line, width, line),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     Text(picture_.captions[at]));
  }
  if (!picture_.notes.empty()) {
    QStringList notes;
    for (const std::string& note : picture_.notes) notes << Text(note);
    painter.setPen(QColor(150, 30, 20));
    painter.drawText(
        QRectF(left, y + 3 * line, width, line),
        Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(notes.join(QStringLiteral("; ")), Qt::ElideRight,
                           static_cast<int>(width)));
  }
}

}  // namespace vantrel::standin
