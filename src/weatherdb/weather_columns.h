// The columns of the Weather table, listed once: each column's name, the
// member of WeatherRow that holds it and its SQL declaration. The table's
// schema, the load's insert and every reader that picks columns by name take
// them from here, so that a column is added or moved in one place.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "weatherdb/sqlite.h"
#include "weatherdb/weather_row.h"

namespace vantrel {

// The member of WeatherRow that holds a column; none for Upd_Ts, which the
// row store stamps when it keeps a report.
using WeatherMember =
    std::variant<std::monostate, std::string WeatherRow::*, bool WeatherRow::*,
                 int16_t WeatherRow::*, int32_t WeatherRow::*,
                 double WeatherRow::*, std::optional<int64_t> WeatherRow::*>;

struct WeatherColumn {
  const char* name;
  WeatherMember member;
  const char* declaration;  // its type and default in CREATE TABLE
};

namespace weather_columns {

constexpr const char* kInteger = "INTEGER DEFAULT 0";
constexpr const char* kReal = "REAL DEFAULT 0";
constexpr const char* kText = "TEXT";
constexpr const char* kNullInteger = "INTEGER";
using R = WeatherRow;

// In the table's order. Of what the decoder does not read, a load stores
// Observation, Time, the cover codes and Altimeter as WeatherRow's defaults
// leave them, and Dew as the temperature.
inline constexpr std::array<WeatherColumn, 57> kAll{{
    {"ID", &R::ID, "TEXT NOT NULL"},
    {"Observation", &R::Observation, kText},
    {"Time", &R::Time, kInteger},
    {"cl1Base", &R::cl1Base, kInteger},
    {"cl1Top", &R::cl1Top, kInteger},
    {"cl1CoverCode", &R::cl1CoverCode, kText},
    {"Cl1Coverage", &R::Cl1Coverage, kInteger},
    {"cl2Base", &R::cl2Base, kInteger},
    {"cl2Top", &R::cl2Top, kInteger},
    {"cl2CoverCode", &R::cl2CoverCode, kText},
    {"Cl2Coverage", &R::Cl2Coverage, kInteger},
    {"Visibility", &R::Visibility, kReal},
    {"Pressure", &R::Pressure, kReal},
    {"Dew", &R::Dew, kInteger},
    {"t0Deg", &R::t0Deg, kInteger},
    {"w0Dir", &R::w0Dir, kInteger},
    {"w0Spd", &R::w0Spd, kInteger},
    {"w0Gust", &R::w0Gust, kInteger},
    {"Altimeter", &R::Altimeter, kReal},
    {"Upd_Ts", std::monostate(), kText},
    {"VisibVary", &R::VisibVary, kInteger},
    {"Thunder", &R::Thunder, kInteger},
    {"Precip", &R::Precip, kInteger},
    {"Cl1Turb", &R::Cl1Turb, kReal},
    {"Cl2Turb", &R::Cl2Turb, kReal},
    {"Cl1Icing", &R::Cl1Icing, kInteger},
    {"Cl2Icing", &R::Cl2Icing, kInteger},
    {"Cl1Dev", &R::Cl1Dev, kInteger},
    {"Cl2Dev", &R::Cl2Dev, kInteger},
    {"w0Depth", &R::w0Depth, kInteger},
    {"w0Turb", &R::w0Turb, kReal},
    {"w1Base", &R::w1Base, kInteger},
    {"w1Top", &R::w1Top, kInteger},
    {"w2Base", &R::w2Base, kInteger},
    {"w2Top", &R::w2Top, kInteger},
    {"w3Base", &R::w3Base, kInteger},
    {"w3Top", &R::w3Top, kInteger},
    {"w1Spd", &R::w1Spd, kInteger},
    {"w2Spd", &R::w2Spd, kInteger},
    {"w3Spd", &R::w3Spd, kInteger},
    {"w1Dir", &R::w1Dir, kInteger},
    {"w2Dir", &R::w2Dir, kInteger},
    {"w3Dir", &R::w3Dir, kInteger},
    {"w1Gust", &R::w1Gust, kInteger},
    {"w2Gust", &R::w2Gust, kInteger},
    {"w3Gust", &R::w3Gust, kInteger},
    {"w1Turb", &R::w1Turb, kReal},
    {"w2Turb", &R::w2Turb, kReal},
    {"w3Turb", &R::w3Turb, kReal},
    {"t0Alt", &R::t0Alt, kInteger},
    {"t1alt", &R::t1alt, kInteger},
    {"t2Alt", &R::t2Alt, kInteger},
    {"t3alt", &R::t3alt, kInteger},
    {"t1Deg", &R::t1Deg, kInteger},
    {"t2Deg", &R::t2Deg, kInteger},
    {"t3Deg", &R::t3Deg, kInteger},
    {"ReportTime", &R::ReportTime, kNullInteger},
}};

}  // namespace weather_columns

// The name of the column `member` holds. Called where a constant is needed
// (a table of a reader's columns), a member that is no column does not
// compile.
constexpr const char* WeatherColumnName(WeatherMember member) {
  for (const WeatherColumn& column : weather_columns::kAll) {
    if (column.member == member) return column.name;
  }
  throw std::invalid_argument("not a column of Weather");
}

// Every column, in the table's order.
std::vector<const WeatherColumn*> AllWeatherColumns();

// "a, b, c": the names of `columns`, for a SELECT or an INSERT.
std::string ColumnList(const std::vector<const WeatherColumn*>& columns);

// The column definitions of CREATE TABLE Weather, one a line.
std::string WeatherColumnDefinitions();

// Binds `row`'s value of `column` as parameter `index` (an absent value as
// NULL); a column without a member is left to the caller.
void BindColumn(Statement& statement, int index, const WeatherColumn& column,
                const WeatherRow& row);

}  // namespace vantrel
