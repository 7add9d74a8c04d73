// The columns of the Weather table, listed once: each column's name, the
// member of WeatherRow that holds it, its SQL declaration and which passes of
// a load read or write it. The table's schema, the row store's insert, the
// second pass's read and update, and every reader that picks columns by name
// take them from here, so that a column is added or moved in one place.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "weatherdb/sqlite.h"
#include "weatherdb/weather_row.h"

namespace vantrel {

// What a load does with a column; a column may have several uses.
enum WeatherColumnUse : uint8_t {
  kStoredByFirstPass = 1,  // inserted with the decoded report
  kReadBySecondPass = 2,   // what the second pass derives from
  kWrittenBySecondPass = 4,
};

// The member of WeatherRow that holds a column; none for Upd_Ts, which the
// row store stamps when it keeps a report.
using WeatherMember = std::variant<std::monostate, std::string WeatherRow::*,
                                   bool WeatherRow::*, int16_t WeatherRow::*,
                                   int32_t WeatherRow::*, double WeatherRow::*>;

struct WeatherColumn {
  const char* name;
  WeatherMember member;
  const char* declaration;  // its type and default in CREATE TABLE
  uint8_t uses;
};

namespace weather_columns {

constexpr uint8_t kFirst = kStoredByFirstPass;
constexpr uint8_t kSecond = kWrittenBySecondPass;
constexpr uint8_t kSecondReadsAndWrites =
    kReadBySecondPass | kWrittenBySecondPass;
constexpr const char* kInteger = "INTEGER DEFAULT 0";
constexpr const char* kReal = "REAL DEFAULT 0";
constexpr const char* kText = "TEXT";
using R = WeatherRow;

// In the table's order. Of what the decoder does not read, the first pass
// stores Observation, Time, the cover codes and Altimeter as WeatherRow's
// defaults leave them, and Dew as the temperature.
inline constexpr std::array<WeatherColumn, 56> kAll{{
    {"ID", &R::ID, "TEXT NOT NULL", kFirst | kReadBySecondPass},
    {"Observation", &R::Observation, kText, kFirst},
    {"Time", &R::Time, kInteger, kFirst},
    {"cl1Base", &R::cl1Base, kInteger, kFirst | kSecondReadsAndWrites},
    {"cl1Top", &R::cl1Top, kInteger, kFirst | kSecondReadsAndWrites},
    {"cl1CoverCode", &R::cl1CoverCode, kText, kFirst},
    {"Cl1Coverage", &R::Cl1Coverage, kInteger, kFirst},
    {"cl2Base", &R::cl2Base, kInteger, kFirst | kSecondReadsAndWrites},
    {"cl2Top", &R::cl2Top, kInteger, kFirst | kSecondReadsAndWrites},
    {"cl2CoverCode", &R::cl2CoverCode, kText, kFirst},
    {"Cl2Coverage", &R::Cl2Coverage, kInteger, kFirst},
    {"Visibility", &R::Visibility, kReal, kFirst},
    {"Pressure", &R::Pressure, kReal, kFirst},
    {"Dew", &R::Dew, kInteger, kFirst},
    {"t0Deg", &R::t0Deg, kInteger, kFirst | kSecondReadsAndWrites},
    {"w0Dir", &R::w0Dir, kInteger, kFirst | kReadBySecondPass},
    {"w0Spd", &R::w0Spd, kInteger, kFirst | kReadBySecondPass},
    {"w0Gust", &R::w0Gust, kInteger, kFirst},
    {"Altimeter", &R::Altimeter, kReal, kFirst},
    {"Upd_Ts", std::monostate(), kText, kFirst},
    {"VisibVary", &R::VisibVary, kInteger, kFirst},
    {"Thunder", &R::Thunder, kInteger, kFirst},
    {"Precip", &R::Precip, kInteger, kFirst},
    {"Cl1Turb", &R::Cl1Turb, kReal, kSecond},
    {"Cl2Turb", &R::Cl2Turb, kReal, kSecond},
    {"Cl1Icing", &R::Cl1Icing, kInteger, kSecondReadsAndWrites},
    {"Cl2Icing", &R::Cl2Icing, kInteger, kSecondReadsAndWrites},
    {"Cl1Dev", &R::Cl1Dev, kInteger, kSecond},
    {"Cl2Dev", &R::Cl2Dev, kInteger, kSecond},
    {"w0Depth", &R::w0Depth, kInteger, kSecond},
    {"w0Turb", &R::w0Turb, kReal, kSecond},
    {"w1Base", &R::w1Base, kInteger, kSecond},
    {"w1Top", &R::w1Top, kInteger, kSecond},
    {"w2Base", &R::w2Base, kInteger, kSecond},
    {"w2Top", &R::w2Top, kInteger, kSecond},
    {"w3Base", &R::w3Base, kInteger, kSecond},
    {"w3Top", &R::w3Top, kInteger, kSecond},
    {"w1Spd", &R::w1Spd, kInteger, kSecond},
    {"w2Spd", &R::w2Spd, kInteger, kSecond},
    {"w3Spd", &R::w3Spd, kInteger, kSecond},
    {"w1Dir", &R::w1Dir, kInteger, kSecond},
    {"w2Dir", &R::w2Dir, kInteger, kSecond},
    {"w3Dir", &R::w3Dir, kInteger, kSecond},
    {"w1Gust", &R::w1Gust, kInteger, kSecond},
    {"w2Gust", &R::w2Gust, kInteger, kSecond},
    {"w3Gust", &R::w3Gust, kInteger, kSecond},
    {"w1Turb", &R::w1Turb, kReal, kSecond},
    {"w2Turb", &R::w2Turb, kReal, kSecond},
    {"w3Turb", &R::w3Turb, kReal, kSecond},
    {"t0Alt", &R::t0Alt, kInteger, kSecondReadsAndWrites},
    {"t1alt", &R::t1alt, kInteger, kSecond},
    {"t2Alt", &R::t2Alt, kInteger, kSecond},
    {"t3alt", &R::t3alt, kInteger, kSecond},
    {"t1Deg", &R::t1Deg, kInteger, kSecond},
    {"t2Deg", &R::t2Deg, kInteger, kSecond},
    {"t3Deg", &R::t3Deg, kInteger, kSecond},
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

// The columns with any of the `uses`, in the table's order.
std::vector<const WeatherColumn*> WeatherColumnsFor(uint8_t uses);

// "a, b, c": the names of `columns`, for a SELECT or an INSERT.
std::string ColumnList(const std::vector<const WeatherColumn*>& columns);

// The column definitions of CREATE TABLE Weather, one a line.
std::string WeatherColumnDefinitions();

// Binds `row`'s value of `column` as parameter `index`; a column without a
// member is left to the caller.
void BindColumn(Statement& statement, int index, const WeatherColumn& column,
                const WeatherRow& row);

// Sets `row`'s member of `column` from result column `index`: whole numbers
// are cut to their member's width, as the table holds only values that fit.
// A column without a member is skipped.
void ReadColumn(const Statement& statement, int index,
                const WeatherColumn& column, WeatherRow& row);

}  // namespace vantrel
