#include "weatherdb/code_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

CodeTable TableOf(const std::vector<std::string>& codes) {
  CodeTable table;
  for (size_t row = 0; row < codes.size(); ++row) {
    table.At(static_cast<int>(row), CodeTable::kCodeColumn) = codes[row];
  }
  return table;
}

struct FindCase {
  std::string code;
  std::optional<int> row;
};

TEST(FindCodeTest, MatchesTheCapitalPrefixOfTheFirstRow) {
  const CodeTable table = TableOf({"katl", "KA", "KPDK", "EGLL", "ATL"});
  const std::vector<FindCase> cases = {
      {"KATL", 0},             // stored in small letters, found by capitals
      {"katl", std::nullopt},  // a given code in small letters never matches
      {"K", 0},                // the first code beginning with K
      {"KA", 0},
      {"KP", 2},
      {"KPDKX", std::nullopt},  // longer than every stored code
      {"EGLL", 3},
      {"ATL", 4},
      {"", 0},  // an empty code matches row 0
      {"XX", std::nullopt},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindCode(table, c.code), c.row) << "code \"" << c.code << "\"";
  }
}

TEST(FindCodeTest, ReachesTheLastRowAndSkipsEmptyAndNumberCells) {
  CodeTable table;
  table.At(0, CodeTable::kCodeColumn) = 1.5f;
  table.At(CodeTable::kRows - 1, CodeTable::kCodeColumn) = std::string("ZZZZ");
  EXPECT_EQ(FindCode(table, "ZZ"), CodeTable::kRows - 1);
  EXPECT_EQ(FindCode(table, ""), 0) << "an empty cell gives an empty text";
  EXPECT_EQ(FindCode(CodeTable(), "A"), std::nullopt);
}

}  // namespace
}  // namespace vantrel
