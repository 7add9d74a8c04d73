#include "ingest/derive_weather_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/numbers.h"

namespace vantrel {

namespace {

constexpr double kFeetPerMetre = 3.281;
constexpr double kTurbulenceCap = 255;

double Draw(RandomSource& random) { return static_cast<double>(random.Next()); }

// A value that does not fit its member leaves the member as it was: that one
// step is skipped and the row goes on.
void Store(int16_t& member, double value) {
  if (const std::optional<int16_t> whole = ToInt16(value)) member = *whole;
}
void Store(int32_t& member, double value) {
  if (const std::optional<int32_t> whole = ToInt32(value)) member = *whole;
}

double Capped(double turbulence) {
  return turbulence > kTurbulenceCap ? kTurbulenceCap : turbulence;
}

double ToFahrenheit(double celsius) { return std::floor(1.8 * celsius + 32); }

void DeriveCloudTurbulence(WeatherRow& row, RandomSource& random) {
  row.Cl1Turb = Capped((static_cast<double>(row.cl1Top) - row.cl1Base) *
                       Draw(random) * 3 / 350 * 10);
  row.Cl2Turb = Capped((static_cast<double>(row.cl2Top) - row.cl2Base) *
                       Draw(random) * 3 / 350 * 10);
}

// The lapse of 0.0035 degrees a foot and the band of 22 to 34 around freezing
// are Fahrenheit figures, so the surface temperature is taken in whole
// degrees Fahrenheit. Heights are still above the station here.
void DeriveCloudIcing(WeatherRow& row, const StationFacts& station) {
  const double surface = station.Celcius ? ToFahrenheit(row.t0Deg)
                                         : static_cast<double>(row.t0Deg);
  const auto ices_at = [surface](int32_t height) {
    const double temperature = surface - 0.0035 * height;
    return temperature >= 22 && temperature <= 34;
  };
  // Nothing clears a flag: a layer without icing keeps what the row had.
  if (ices_at(row.cl1Base) || ices_at(row.cl1Top)) row.Cl1Icing = 1;
  if (ices_at(row.cl2Base) || ices_at(row.cl2Top)) row.Cl2Icing = 1;
}

void DeriveCloudDeviation(WeatherRow& row, RandomSource& random) {
  // Both draws are made even for a layer that is not there, so the draws
  // after them do not depend on the sky.
  Store(row.Cl1Dev, std::floor(6 * Draw(random)) * 100);
  Store(row.Cl2Dev, std::floor(6 * Draw(random)) * 100);
  if (row.cl1Base == 0) row.Cl1Dev = 0;
  if (row.cl2Base == 0) row.Cl2Dev = 0;
}

void DeriveSurfaceLayer(WeatherRow& row, RandomSource& random) {
  Store(row.w0Depth, std::floor(21 * Draw(random) + 40) * 100);
  row.w0Turb = (row.w0Spd / 10.0) * Draw(random) * 10;
}

// The turn from the surface wind toward the wind aloft, a third of it per
// layer. Below the target the shorter way round wins (a tie turning
// clockwise); at or above it the turn is always the direct one.
double DirectionStep(int16_t surface_direction, double target) {
  if (surface_direction < target) {
    const double clockwise = target - surface_direction;
    const double anticlockwise = (target - 360) - surface_direction;
    return std::fabs(clockwise) <= std::fabs(anticlockwise) ? clockwise / 3
                                                            : anticlockwise / 3;
  }
  return (target - surface_direction) / 3;
}

void StoreTurnedDirection(int16_t& member, int16_t previous, double step) {
  double direction = previous + std::floor(step);
  if (direction < 0) direction += 360;
  if (direction > 360) direction -= 360;
  Store(member, direction);
}

// Calm layers get small turbulence (the cube of a draw), windy ones more.
double LayerTurbulence(int16_t speed, double threshold, double factor,
                       RandomSource& random) {
  if (speed < threshold) {
    const double a = Draw(random);
    const double b = Draw(random);
    const double c = Draw(random);
    return Capped(a * b * c * 10 * factor);
  }
  return Capped(Draw(random) * 10 * factor);
}

int16_t DrawGust(RandomSource& random) {
  return std::floor(4 * Draw(random)) == 0 ? 1 : 0;
}

void StoreSpeed(int16_t& member, double speed) {
  Store(member, speed < 0 ? 0 : speed);
}

void DeriveWindLayers(WeatherRow& row, RandomSource& random) {
  row.w1Base = row.w0Depth;
  Store(row.w1Top, static_cast<double>(row.w0Depth) +
                       std::floor(11 * Draw(random) + 6) * 1000);
  StoreSpeed(row.w1Spd, (row.w0Spd - 3) + std::floor(17 * Draw(random)));

  const double target = std::floor(60 * Draw(random) + 1) + 239;
  const double step = DirectionStep(row.w0Dir, target);

  StoreTurnedDirection(row.w1Dir, row.w0Dir, step);
  row.w1Turb = LayerTurbulence(row.w1Spd, 20, 2, random);
  row.w1Gust = DrawGust(random);

  row.w2Base = row.w1Top;
  Store(row.w2Top, static_cast<double>(row.w2Base) +
                       std::floor(11 * Draw(random) + 6) * 1000);
  StoreSpeed(row.w2Spd, row.w1Spd + std::floor(20 * Draw(random) + 10));
  StoreTurnedDirection(row.w2Dir, row.w1Dir, step);
  row.w2Turb = LayerTurbulence(row.w2Spd, 70, 4, random);
  row.w2Gust = DrawGust(random);

  row.w3Base = row.w2Top;
  row.w3Top = 80000;
  StoreTurnedDirection(row.w3Dir, row.w2Dir, step);
  StoreSpeed(row.w3Spd, row.w2Spd + std::floor(20 * Draw(random) + 10));
  row.w3Turb = LayerTurbulence(row.w3Spd, 70, 5, random);
  row.w3Gust = DrawGust(random);
}

void DeriveTemperatureLayers(WeatherRow& row, const StationFacts& station,
                             RandomSource& random) {
  row.t1alt = 20000;
  Store(row.t1Deg, std::max(row.t0Deg - 36.0, -50.0));
  row.t2Alt = 30000;
  Store(row.t2Deg, std::max(row.t1Deg - 18.0, -60.0));
  row.t3alt = 40000;
  Store(row.t3Deg, std::max(row.t2Deg - std::floor(Draw(random) * 18), -70.0));
  if (station.Celcius) {
    for (int16_t* temperature :
         {&row.t0Deg, &row.t1Deg, &row.t2Deg, &row.t3Deg}) {
      Store(*temperature, ToFahrenheit(*temperature));
    }
  }
}

// Heights so far were above the station; from here on they are above sea
// level. A second cloud layer without a top is no layer and stays at 0.
void LiftToSeaLevel(WeatherRow& row, double elevation) {
  const auto lift = [elevation](int32_t& height) {
    Store(height, height + elevation);
  };
  lift(row.cl1Top);
  lift(row.cl1Base);
  if (row.cl2Top > 0) {
    lift(row.cl2Top);
    lift(row.cl2Base);
  }
  for (int32_t* height : {&row.w0Depth, &row.w1Base, &row.w1Top, &row.w2Base,
                          &row.w2Top, &row.w3Base, &row.w3Top, &row.t0Alt}) {
    lift(*height);
  }
}

}  // namespace

void DeriveRowLayers(WeatherRow& row, const StationFacts& station,
                     RandomSource& random) {
  const double elevation = std::floor(station.Altitude * kFeetPerMetre);
  DeriveCloudTurbulence(row, random);
  DeriveCloudIcing(row, station);
  DeriveCloudDeviation(row, random);
  DeriveSurfaceLayer(row, random);
  DeriveWindLayers(row, random);
  DeriveTemperatureLayers(row, station, random);
  LiftToSeaLevel(row, elevation);
}

StationFacts FindStationFacts(Statement& find_station, const std::string& id) {
  find_station.Reset();
  find_station.Bind(1, id);
  StationFacts facts;
  if (find_station.Step()) {
    facts.Altitude = find_station.ColumnOptionalDouble(0).value_or(0);
    facts.Celcius = find_station.ColumnOptionalInt(1).value_or(0) != 0;
  }
  find_station.Reset();
  return facts;
}

namespace {

// Shows the progress after every row, also when the percentage has not
// changed: the work beside the load may have put another text on the status
// line between two rows (a tracking step's, say), and the load's own text must
// come back at once. The text is only built anew when the percentage changes.
class ProgressText {
 public:
  explicit ProgressText(Frontend& frontend) : frontend_(frontend) {}

  void After(const LoadCounts& counts) {
    const double percent = RoundHalfEven(
        static_cast<double>(counts.ProcessedCount) / counts.LoadedCount * 100);
    // A percentage beyond a 16-bit number leaves the last text in place.
    if (const std::optional<int16_t> whole = ToInt16(percent)) {
      if (*whole != percent_) {
        percent_ = *whole;
        text_ = "Processing " + std::to_string(*whole) + " percent complete.";
      }
      frontend_.ShowStatus(text_);
    }
    frontend_.ProgressPoint();
  }

 private:
  Frontend& frontend_;
  int percent_ = std::numeric_limits<int>::min();  // no text built yet
  std::string text_;
};

}  // namespace

bool DeriveWeatherLayers(Database& db, WeatherRowWriter& rows,
                         RandomSource& random, LoadCounts& counts,
                         Frontend& frontend) {
  Statement find_station = db.Prepare(
      "SELECT Altitude, Celcius FROM Stations WHERE ID = ? ORDER BY rowid "
      "LIMIT 1");
  ProgressText progress(frontend);
  const bool in_transaction = db.InTransaction();
  const int saved = rows.Write([&](WeatherRow& row) {
    try {
      DeriveRowLayers(row, FindStationFacts(find_station, row.ID), random);
    } catch (const DbError&) {
      // This row keeps what the first pass decoded and the others go on,
      // unless the failure took the load's transaction with it.
      if (in_transaction && !db.InTransaction()) throw;
    }
    ++counts.ProcessedCount;
    progress.After(counts);
  });
  return saved > 0;
}

}  // namespace vantrel
