#include "weatherdb/code_table.h"

namespace vantrel {

namespace {

// Capitals of the single-byte code page's ASCII letters only: the result must
// not depend on the process's locale.
char ToCapital(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// True when the first code.size() characters of `stored`, in capitals, are
// `code`.
bool StartsWithInCapitals(std::string_view stored, std::string_view code) {
  if (stored.size() < code.size()) return false;
  for (size_t i = 0; i < code.size(); ++i) {
    if (ToCapital(stored[i]) != code[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view CodeTable::Code(int row) const {
  const std::string* text = std::get_if<std::string>(&At(row, kCodeColumn));
  return text == nullptr ? std::string_view() : std::string_view(*text);
}

std::optional<float> CodeTable::Number(int row, int column) const {
  const float* number = std::get_if<float>(&At(row, column));
  if (number == nullptr) return std::nullopt;
  return *number;
}

std::optional<int> FindCode(const CodeTable& table, std::string_view code) {
  for (int row = 0; row < CodeTable::kRows; ++row) {
    if (StartsWithInCapitals(table.Code(row), code)) return row;
  }
  return std::nullopt;
}

}  // namespace vantrel
