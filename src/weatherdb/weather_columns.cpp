#include "weatherdb/weather_columns.h"

namespace vantrel {

namespace {

// Written out because std::tolower cannot run in a constant expression, which the static_assert
// below needs.
constexpr char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// SQLite takes column names without regard to case.
constexpr bool SameName(const char* a, const char* b) {
  // Testing only a for its end is enough: if b ends first, its zero differs from a's character and
  // stops the loop.
  for (; *a != 0 && Lower(*a) == Lower(*b); ++a, ++b) {
  }
  // True only when both names ended together; "cl1" against "cl1Top" stops at zero against "t".
  return Lower(*a) == Lower(*b);
}

// No two columns share a name or a member: a column pasted twice, or two
// columns filled from one member, does not compile.
constexpr bool EachColumnOnce() {
  const auto& all = weather_columns::kAll;
  for (size_t i = 0; i < all.size(); ++i) {
    for (size_t j = i + 1; j < all.size(); ++j) {
      if (SameName(all[i].name, all[j].name)) return false;
      // Two columns without a member also compare equal here, so at most one, now Upd_Ts, can
      // exist.
      if (all[i].member == all[j].member) return false;
    }
  }
  return true;
}
static_assert(EachColumnOnce());

}  // namespace

std::vector<const WeatherColumn*> AllWeatherColumns() {
  std::vector<const WeatherColumn*> columns;
  for (const WeatherColumn& column : weather_columns::kAll) {
    columns.push_back(&column);
  }
  return columns;
}

std::string ColumnList(const std::vector<const WeatherColumn*>& columns) {
  std::string list;
  for (const WeatherColumn* column : columns) {
    if (!list.empty()) list += ", ";
    list += column->name;
  }
  return list;
}

std::string WeatherColumnDefinitions() {
  std::string definitions;
  for (const WeatherColumn& column : weather_columns::kAll) {
    if (!definitions.empty()) definitions += ",\n";
    // Starting with a std::string makes each + a concatenation; two plain char pointers cannot be
    // added.
    definitions += std::string("  ") + column.name + " " + column.declaration;
  }
  return definitions;
}

void BindColumn(Statement& statement, int index, const WeatherColumn& column,
                const WeatherRow& row) {
  // A whole number of any width binds as SQLite's 64-bit integer.
  std::visit(
      [&](auto member) {
        using Member = decltype(member);
        if constexpr (std::is_same_v<Member,
                                     std::optional<int64_t> WeatherRow::*>) {
          if (row.*member) {
            statement.Bind(index, *(row.*member));
          } else {
            statement.BindNull(index);
          }
        } else if constexpr (!std::is_same_v<Member, std::monostate>) {
          statement.Bind(index, row.*member);
        }
      },
      column.member);
}

}  // namespace vantrel
