// Small text tests on the groups of a report. Each works on a view and never
// reads outside it, whatever bytes the group holds; the decoder calls them for
// every group of every line, so they allocate nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantrel::group_text {

inline bool Has(std::string_view group, std::string_view text) {
  return group.find(text) != std::string_view::npos;
}

inline bool Has(std::string_view group, char c) {
  return group.find(c) != std::string_view::npos;
}

inline bool EndsWith(std::string_view group, std::string_view text) {
  return group.size() >= text.size() &&
         group.substr(group.size() - text.size()) == text;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `count` characters from the 1-based position `first`, fewer when the group
// ends sooner, none when it ends before `first`.
inline std::string_view Mid(std::string_view group, size_t first,
                            size_t count = std::string_view::npos) {
  if (first == 0 || first > group.size()) return {};
  return group.substr(first - 1, count);
}

// The last `count` characters, or the whole group when it is shorter.
inline std::string_view Last(std::string_view group, size_t count) {
  return count >= group.size() ? group : group.substr(group.size() - count);
}

// The group without its last `count` characters (empty when it is shorter).
inline std::string_view DropLast(std::string_view group, size_t count) {
  return count >= group.size() ? std::string_view()
                               : group.substr(0, group.size() - count);
}

}  // namespace vantrel::group_text
