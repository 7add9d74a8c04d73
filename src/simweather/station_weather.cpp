#include "simweather/station_weather.h"

#include <array>
#include <cmath>

#include "core/numbers.h"

namespace vantrel {

namespace {

constexpr int32_t kHighestCloudBase = 20000;
constexpr int16_t kCloud = 8;
constexpr int16_t kThunderstorm = 10;

struct WholeField {
  const char* name;
  int32_t SimWeather::*member;
};

struct RealField {
  const char* name;
  double SimWeather::*member;
};

// The fields the simulator takes as whole numbers, rounded half to even.
constexpr std::array<WholeField, 37> kWholeFields{{
    {"t0Alt", &SimWeather::t0Alt},
    {"t0Deg", &SimWeather::t0Deg},
    {"t1alt", &SimWeather::t1alt},
    {"t1Deg", &SimWeather::t1Deg},
    {"t2Alt", &SimWeather::t2Alt},
    {"t2Deg", &SimWeather::t2Deg},
    {"t3alt", &SimWeather::t3alt},
    {"t3Deg", &SimWeather::t3Deg},
    {"cl1Base", &SimWeather::cl1Base},
    {"cl1Top", &SimWeather::cl1Top},
    {"Cl1Coverage", &SimWeather::Cl1Coverage},
    {"Cl1Dev", &SimWeather::Cl1Dev},
    {"Cl1Icing", &SimWeather::Cl1Icing},
    {"cl2Base", &SimWeather::cl2Base},
    {"cl2Top", &SimWeather::cl2Top},
    {"Cl2Coverage", &SimWeather::Cl2Coverage},
    {"Cl2Dev", &SimWeather::Cl2Dev},
    {"Cl2Icing", &SimWeather::Cl2Icing},
    {"w0Depth", &SimWeather::w0Depth},
    {"w0Spd", &SimWeather::w0Spd},
    {"w0Dir", &SimWeather::w0Dir},
    {"w0Gust", &SimWeather::w0Gust},
    {"w1Base", &SimWeather::w1Base},
    {"w1Top", &SimWeather::w1Top},
    {"w1Spd", &SimWeather::w1Spd},
    {"w1Dir", &SimWeather::w1Dir},
    {"w1Gust", &SimWeather::w1Gust},
    {"w2Base", &SimWeather::w2Base},
    {"w2Top", &SimWeather::w2Top},
    {"w2Spd", &SimWeather::w2Spd},
    {"w2Dir", &SimWeather::w2Dir},
    {"w2Gust", &SimWeather::w2Gust},
    {"w3Base", &SimWeather::w3Base},
    {"w3Top", &SimWeather::w3Top},
    {"w3Spd", &SimWeather::w3Spd},
    {"w3Dir", &SimWeather::w3Dir},
    {"w3Gust", &SimWeather::w3Gust},
}};

// The fields taken as stored; Precip is mapped to a level afterwards.
constexpr std::array<RealField, 9> kRealFields{{
    {"Cl1Turb", &SimWeather::Cl1Turb},
    {"Cl2Turb", &SimWeather::Cl2Turb},
    {"w0Turb", &SimWeather::w0Turb},
    {"w1Turb", &SimWeather::w1Turb},
    {"w2Turb", &SimWeather::w2Turb},
    {"w3Turb", &SimWeather::w3Turb},
    {"Pressure", &SimWeather::Pressure},
    {"Visibility", &SimWeather::Visibility},
    {"Precip", &SimWeather::Precip},
}};

// Reads the columns of one row by name, keeping the first problem met.
class RowReader {
 public:
  RowReader(const Statement& row, std::string_view id) : row_(row), id_(id) {}

  const std::string& error() const { return error_; }

  std::optional<double> Real(const char* name) {
    const int column = Column(name);
    if (column < 0) return std::nullopt;
    std::optional<double> value = row_.ColumnOptionalDouble(column);
    if (!value) Fail(std::string("has no ") + name);
    return value;
  }

  std::optional<int32_t> Whole(const char* name) {
    const std::optional<double> value = Real(name);
    if (!value) return std::nullopt;
    const std::optional<int32_t> whole = ToInt32(*value);
    if (!whole) Fail(std::string("has a ") + name + " out of range");
    return whole;
  }

  // Empty is a value of its own here: neither yes nor no.
  std::optional<bool> YesNo(const char* name) {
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
    if (error_.empty()) {
      error_ = "Weather not applied: the weather of " + std::string(id_) + " " +
               what;
    }
  }

  const Statement& row_;
  std::string_view id_;
  std::string error_;
};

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

double SimPrecipLevel(double stored_precip) {
  static constexpr std::array<double, 10> kLevels{0, 1, 1, 2, 2, 3, 3, 4, 4, 5};
  if (stored_precip >= 0 && stored_precip <= 9 &&
      stored_precip == std::floor(stored_precip)) {
    return kLevels[static_cast<size_t>(stored_precip)];
  }
  return stored_precip;
}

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

StationWeatherRead ReadStationWeather(Database& db, std::string_view id) {
  Statement row =
      db.Prepare("SELECT * FROM Weather WHERE ID = ?1 ORDER BY rowid LIMIT 1");
  row.Bind(1, id);
  if (!row.Step()) {
    return {std::nullopt,
            "Weather not applied: no weather stored for " + std::string(id)};
  }
  RowReader reader(row, id);
  StationWeather station;
  ReadFields(reader, station.weather);
  const std::optional<bool> thunder = reader.YesNo("Thunder");
  if (!reader.error().empty()) return {std::nullopt, reader.error()};
  station.weather.Precip = SimPrecipLevel(station.weather.Precip);
  station.cloud_types = DeriveCloudTypes(thunder, station.weather.cl1Base,
                                         station.weather.cl2Base);
  return {station, ""};
}

}  // namespace vantrel
