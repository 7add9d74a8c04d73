/*
 * Turns one stored Weather row into the values handed to the simulator. ReadStationWeather fetches
 * the row, and ReadFields walks two tables that pair column names with SimWeather members, reading
 * each through a RowReader. The reader keeps going after a failure and remembers the first one, so
 * its error must be checked before the values are used. The precipitation level and the cloud
 * types are derived last, from fields already converted.
 */
#include "simweather/station_weather.h"

#include <array>
#include <cmath>

#include "core/numbers.h"
#include "weatherdb/weather_columns.h"

namespace vantrel {

namespace {

// In feet, and inclusive: a base of 20000 still gives a cloud, 20001 gives none.
constexpr int32_t kHighestCloudBase = 20000;
constexpr int16_t kCloud = 8;
constexpr int16_t kThunderstorm = 10;

// The pointer to member lets one loop fill any listed field; a field missing from its table would
// silently keep its default of 0.
struct WholeField {
  const char* name;
  int32_t SimWeather::*member;
};

struct RealField {
  const char* name;
  double SimWeather::*member;
};

// The fields the simulator takes as whole numbers, rounded half to even, each
// from the column of its name.
constexpr std::array<WholeField, 37> kWholeFields{{
    {WeatherColumnName(&WeatherRow::t0Alt), &SimWeather::t0Alt},
    {WeatherColumnName(&WeatherRow::t0Deg), &SimWeather::t0Deg},
    {WeatherColumnName(&WeatherRow::t1alt), &SimWeather::t1alt},
    {WeatherColumnName(&WeatherRow::t1Deg), &SimWeather::t1Deg},
    {WeatherColumnName(&WeatherRow::t2Alt), &SimWeather::t2Alt},
    {WeatherColumnName(&WeatherRow::t2Deg), &SimWeather::t2Deg},
    {WeatherColumnName(&WeatherRow::t3alt), &SimWeather::t3alt},
    {WeatherColumnName(&WeatherRow::t3Deg), &SimWeather::t3Deg},
    {WeatherColumnName(&WeatherRow::cl1Base), &SimWeather::cl1Base},
    {WeatherColumnName(&WeatherRow::cl1Top), &SimWeather::cl1Top},
    {WeatherColumnName(&WeatherRow::Cl1Coverage), &SimWeather::Cl1Coverage},
    {WeatherColumnName(&WeatherRow::Cl1Dev), &SimWeather::Cl1Dev},
    {WeatherColumnName(&WeatherRow::Cl1Icing), &SimWeather::Cl1Icing},
    {WeatherColumnName(&WeatherRow::cl2Base), &SimWeather::cl2Base},
    {WeatherColumnName(&WeatherRow::cl2Top), &SimWeather::cl2Top},
    {WeatherColumnName(&WeatherRow::Cl2Coverage), &SimWeather::Cl2Coverage},
    {WeatherColumnName(&WeatherRow::Cl2Dev), &SimWeather::Cl2Dev},
    {WeatherColumnName(&WeatherRow::Cl2Icing), &SimWeather::Cl2Icing},
    {WeatherColumnName(&WeatherRow::w0Depth), &SimWeather::w0Depth},
    {WeatherColumnName(&WeatherRow::w0Spd), &SimWeather::w0Spd},
    {WeatherColumnName(&WeatherRow::w0Dir), &SimWeather::w0Dir},
    {WeatherColumnName(&WeatherRow::w0Gust), &SimWeather::w0Gust},
    {WeatherColumnName(&WeatherRow::w1Base), &SimWeather::w1Base},
    {WeatherColumnName(&WeatherRow::w1Top), &SimWeather::w1Top},
    {WeatherColumnName(&WeatherRow::w1Spd), &SimWeather::w1Spd},
    {WeatherColumnName(&WeatherRow::w1Dir), &SimWeather::w1Dir},
    {WeatherColumnName(&WeatherRow::w1Gust), &SimWeather::w1Gust},
    {WeatherColumnName(&WeatherRow::w2Base), &SimWeather::w2Base},
    {WeatherColumnName(&WeatherRow::w2Top), &SimWeather::w2Top},
    {WeatherColumnName(&WeatherRow::w2Spd), &SimWeather::w2Spd},
    {WeatherColumnName(&WeatherRow::w2Dir), &SimWeather::w2Dir},
    {WeatherColumnName(&WeatherRow::w2Gust), &SimWeather::w2Gust},
    {WeatherColumnName(&WeatherRow::w3Base), &SimWeather::w3Base},
    {WeatherColumnName(&WeatherRow::w3Top), &SimWeather::w3Top},
    {WeatherColumnName(&WeatherRow::w3Spd), &SimWeather::w3Spd},
    {WeatherColumnName(&WeatherRow::w3Dir), &SimWeather::w3Dir},
    {WeatherColumnName(&WeatherRow::w3Gust), &SimWeather::w3Gust},
}};

// The fields taken as stored; Precip is mapped to a level afterwards.
constexpr std::array<RealField, 9> kRealFields{{
    {WeatherColumnName(&WeatherRow::Cl1Turb), &SimWeather::Cl1Turb},
    {WeatherColumnName(&WeatherRow::Cl2Turb), &SimWeather::Cl2Turb},
    {WeatherColumnName(&WeatherRow::w0Turb), &SimWeather::w0Turb},
    {WeatherColumnName(&WeatherRow::w1Turb), &SimWeather::w1Turb},
    {WeatherColumnName(&WeatherRow::w2Turb), &SimWeather::w2Turb},
    {WeatherColumnName(&WeatherRow::w3Turb), &SimWeather::w3Turb},
    {WeatherColumnName(&WeatherRow::Pressure), &SimWeather::Pressure},
    {WeatherColumnName(&WeatherRow::Visibility), &SimWeather::Visibility},
    {WeatherColumnName(&WeatherRow::Precip), &SimWeather::Precip},
}};

// Reads the columns of one row by name, keeping the first problem met.
class RowReader {
 public:
  RowReader(const Statement& row, std::string_view id) : row_(row), id_(id) {}

  const std::string& error() const { return error_; }

  // A missing column and an empty value both return nothing but leave different texts: Column
  // records the first, this method the second.
  std::optional<double> Real(const char* name) {
    const int column = Column(name);
    if (column < 0) return std::nullopt;
    std::optional<double> value = row_.ColumnOptionalDouble(column);
    if (!value) Fail(std::string("has no ") + name);
    return value;
  }

  // Real has already recorded a missing or empty value, so only a number that does not fit is
  // reported here.
  std::optional<int32_t> Whole(const char* name) {
    const std::optional<double> value = Real(name);
    if (!value) return std::nullopt;
    const std::optional<int32_t> whole = ToInt32(*value);
    if (!whole) Fail(std::string("has a ") + name + " out of range");
    return whole;
  }

  // Empty is a value of its own here: neither yes nor no.
  std::optional<bool> YesNo(const char* name) {
    // A missing column returns the same nothing as an empty value, but it also records an error,
    // which makes ReadStationWeather fail.
    const int column = Column(name);
    if (column < 0) return std::nullopt;
    const std::optional<int64_t> value = row_.ColumnOptionalInt(column);
    if (!value) return std::nullopt;
    return *value != 0;
  }

 private:
  int Column(const char* name) {
    const int column = row_.ColumnIndex(name);
    if (column < 0) Fail(std::string("has no field ") + name);
    return column;
  }

  void Fail(const std::string& what) {
    // Later failures are dropped, so the message names the first problem in reading order: whole
    // fields, real fields, then Thunder.
    if (error_.empty()) {
      error_ = "Weather not applied: the weather of " + std::string(id_) + " " +
               what;
    }
  }

  // The statement and the text behind the id are not copied; both must outlive the reader, and the
  // statement must stay on its row.
  const Statement& row_;
  std::string_view id_;
  std::string error_;
};

// A field that cannot be read keeps its default of 0 and the loops go on. That 0 looks like a
// stored 0, so only reader.error() tells whether the result may be used.
void ReadFields(RowReader& reader, SimWeather& weather) {
  for (const WholeField& field : kWholeFields) {
    if (std::optional<int32_t> value = reader.Whole(field.name)) {
      weather.*field.member = *value;
    }
  }
  for (const RealField& field : kRealFields) {
    if (std::optional<double> value = reader.Real(field.name)) {
      weather.*field.member = *value;
    }
  }
}

}  // namespace

// A whole code from 0 to 9 is an index into the table: 3 gives 2 and 9 gives 5. Values such as
// 2.5, 12 or -1 come back unchanged. The range is tested before the cast because converting a
// double that does not fit the integer type is undefined; NaN fails the comparisons and is
// returned as well.
double SimPrecipLevel(double stored_precip) {
  static constexpr std::array<double, 10> kLevels{0, 1, 1, 2, 2, 3, 3, 4, 4, 5};
  if (stored_precip >= 0 && stored_precip <= 9 &&
      stored_precip == std::floor(stored_precip)) {
    return kLevels[static_cast<size_t>(stored_precip)];
  }
  return stored_precip;
}

// Comparing an empty optional with true or false gives false, so an unknown thunder enters neither
// branch and layer 1 stays 0. With a base of 25000, thunder false also leaves 0, but thunder true
// gives 10, as the height is not looked at then. Layer 2 depends on its base alone, and a base of
// 0 counts as a cloud.
CloudTypes DeriveCloudTypes(std::optional<bool> thunder, int32_t cl1Base,
                            int32_t cl2Base) {
  CloudTypes types;
  if (thunder == false && cl1Base <= kHighestCloudBase) {
    types.Cloud1Type = kCloud;
  } else if (thunder == true) {
    types.Cloud1Type = kThunderstorm;
  }
  if (cl2Base <= kHighestCloudBase) types.Cloud2Type = kCloud;
  return types;
}

Result<StationWeather> ReadStationWeather(Database& db, std::string_view id) {
  // If several rows share the ID, the one with the lowest rowid is taken, so repeated reads choose
  // the same row.
  Statement row =
      db.Prepare("SELECT * FROM Weather WHERE ID = ?1 ORDER BY rowid LIMIT 1");
  row.Bind(1, id);
  if (!row.Step()) {
    return Error("Weather not applied: no weather stored for " +
                 std::string(id));
  }
  RowReader reader(row, id);
  StationWeather station;
  ReadFields(reader, station.weather);
  const std::optional<bool> thunder =
      reader.YesNo(WeatherColumnName(&WeatherRow::Thunder));
  // This comes after Thunder is read, so that a missing Thunder column counts too, and before the
  // derived values, which would otherwise be worked out from default zeros.
  if (!reader.error().empty()) return Error(reader.error());
  station.weather.Precip = SimPrecipLevel(station.weather.Precip);
  station.cloud_types = DeriveCloudTypes(thunder, station.weather.cl1Base,
                                         station.weather.cl2Base);
  return station;
}

}  // namespace vantrel
