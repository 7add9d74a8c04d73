// Small text tests on the groups of a report. Each works on a view and never
// reads outside it, whatever bytes the group holds; the decoder calls them for
// every group of every line, so they allocate nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantrel::group_text {

// Groups are a few characters long: a plain loop beats a library search call.
inline size_t Find(std::string_view group, char c, size_t from = 0) {
  for (size_t i = from; i < group.size(); ++i) {
    if (group[i] == c) return i;
  }
  return std::string_view::npos;
}

inline size_t Find(std::string_view group, std::string_view text,
                   size_t from = 0) {
  if (text.empty()) return from <= group.size() ? from : std::string_view::npos;
  for (size_t i = from; i + text.size() <= group.size(); ++i) {
    size_t matched = 0;
    while (matched < text.size() && group[i + matched] == text[matched]) {
      ++matched;
    }
    if (matched == text.size()) return i;
  }
  return std::string_view::npos;
}

inline bool Has(std::string_view group, std::string_view text) {
  return Find(group, text) != std::string_view::npos;
}

inline bool Has(std::string_view group, char c) {
  return Find(group, c) != std::string_view::npos;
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
