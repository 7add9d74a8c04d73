#include "sim_window.h"

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "call_log.h"
#include "move_pad.h"
#include "position_file.h"
#include "position_writer.h"
#include "side_view.h"
#include "weather_text.h"

namespace vantrel::standin {

namespace {

// Where a new simulator starts when no position was published before.
constexpr AircraftPosition kStartPosition{51.4775, -0.4614, 2000};

QDoubleSpinBox* NewField(double low, double high, int decimals,
                         const QString& suffix) {
  auto* field = new QDoubleSpinBox;
  field->setRange(low, high);
  field->setDecimals(decimals);
  field->setSuffix(suffix);
  field->setKeyboardTracking(false);
  field->setMinimumWidth(160);
  return field;
}

// Longitude goes round the world; latitude stops at the poles.
double WrapLongitude(double longitude) {
  if (longitude > 180) return longitude - 360;
  if (longitude < -180) return longitude + 360;
  return longitude;
}

}  // namespace

SimWindow::SimWindow(std::filesystem::path folder, QWidget* parent)
    : QWidget(parent), folder_(std::move(folder)), calls_(folder_) {
  setWindowTitle(tr("Flight Simulator 98 (stand-in)"));
  // The aircraft at the top, ending where the strip's area begins; below it
  // the room for the strip over the weather in words, and the side view
  // beside them. Margins and spacing are set, not the style's, so that the
  // rows fall where the strip's area says.
  constexpr int kMargin = 9;
  constexpr int kSpacing = 6;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kSpacing);
  QWidget* aircraft = BuildAircraftBox();
  aircraft->setFixedHeight(kStripArea.top() - kMargin - kSpacing);
  layout->addWidget(aircraft);
  auto* columns = new QHBoxLayout;
  columns->setSpacing(kSpacing);
  auto* left = new QVBoxLayout;
  left->setSpacing(kSpacing);
  left->addWidget(BuildStripRoom());
  left->addWidget(BuildWeatherBox(), 1);
  columns->addLayout(left, 1);
  columns->addWidget(BuildSideViewBox(), 1);
  layout->addLayout(columns, 1);
  // The keys fly the aircraft from the start; the fields take them once
  // clicked.
  pad_->setFocus();
  PublishPosition();
  connect(&calls_, &CallLogWatch::NewCalls, this, &SimWindow::ShowCalls);
  calls_.Look();
}

QWidget* SimWindow::BuildAircraftBox() {
  auto* box = new QGroupBox(tr("Aircraft"));
  auto* form = new QFormLayout;
  latitude_ = NewField(-90, 90, 4, QStringLiteral("\u00b0"));
  longitude_ = NewField(-180, 180, 4, QStringLiteral("\u00b0"));
  altitude_ = NewField(-1500, 60000, 0, tr(" ft"));
  const AircraftPosition start = ReadPosition(folder_).value_or(kStartPosition);
  latitude_->setValue(start.latitude);
  longitude_->setValue(start.longitude);
  altitude_->setValue(start.altitude);
  form->addRow(tr("Latitude (north +)"), latitude_);
  form->addRow(tr("Longitude (east +)"), longitude_);
  form->addRow(tr("Altitude"), altitude_);
  position_status_ = new QLabel;
  form->addRow(QString(), position_status_);
  for (QDoubleSpinBox* field : {latitude_, longitude_, altitude_}) {
    connect(field, &QDoubleSpinBox::valueChanged, this,
            &SimWindow::PublishPosition);
  }
  auto* pad = new MovePad;
  connect(pad, &MovePad::Moved, this, &SimWindow::Move);
  auto* row = new QHBoxLayout(box);
  row->addLayout(form);
  row->addWidget(pad, 1);
  pad_ = pad;
  return box;
}

// The band the strip lands in, as high as the strip, with a hint of what
// goes there short enough for the strip to cover it.
QWidget* SimWindow::BuildStripRoom() {
  auto* room = new QLabel(tr("Vantrel's ticker strip"));
  room->setObjectName(QStringLiteral("StripRoom"));
  room->setFixedHeight(kStripArea.height());
  room->setIndent(kStripArea.left());
  room->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  room->setEnabled(false);
  return room;
}

QWidget* SimWindow::BuildWeatherBox() {
  auto* box = new QGroupBox(tr("Weather last applied through Tessmet"));
  auto* form = new QFormLayout(box);
  for (const char* row : kWeatherRows) {
    auto* value = new QLabel(tr("-"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    form->addRow(QString::fromUtf8(row), value);
    weather_rows_.insert(QString::fromUtf8(row), value);
  }
  return box;
}

QWidget* SimWindow::BuildSideViewBox() {
  auto* box = new QGroupBox(tr("Side view"));
  auto* layout = new QVBoxLayout(box);
  side_view_ = new SideView;
  layout->addWidget(side_view_);
  return box;
}

void SimWindow::Move(double north, double east, double up) {
  // Each field publishes on its own change; the last one wins and carries
  // all three values.
  latitude_->setValue(latitude_->value() + north);
  longitude_->setValue(WrapLongitude(longitude_->value() + east));
  altitude_->setValue(altitude_->value() + up);
}

void SimWindow::PublishPosition() {
  const AircraftPosition position{latitude_->value(), longitude_->value(),
                                  altitude_->value()};
  if (WritePosition(folder_, position).ok()) {
    position_status_->setText(
        tr("Published to %1").arg(QString::fromStdString(kPositionFileName)));
  } else {
    position_status_->setText(
        tr("Cannot write %1").arg(QString::fromStdString(kPositionFileName)));
  }
}

void SimWindow::ShowCalls(const std::vector<std::string>& lines,
                          bool restarted) {
  if (restarted) {
    for (QLabel* value : weather_rows_) value->setText(tr("-"));
    weather_ = {};
  }
  for (const std::string& line : lines) {
    const std::optional<LoggedCall> call = ParseCall(line);
    if (!call) continue;
    TakeCall(weather_, *call);
    for (const WeatherRowText& row : DescribeCall(*call)) {
      weather_rows_.value(QString::fromStdString(row.row))
          ->setText(QString::fromStdString(row.text));
    }
  }
  if (restarted || !lines.empty())
    side_view_->SetPicture(DrawWeather(weather_));
  if (!lines.empty()) {
    weather_rows_.value("Last call")
        ->setText(QDateTime::currentDateTime().toString("HH:mm:ss  ") +
                  QString::fromStdString(lines.back()));
  }
}

}  // namespace vantrel::standin
