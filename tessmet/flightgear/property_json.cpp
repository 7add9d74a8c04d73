/*
 * Turns property writes into one nested JSON tree and finds values in the trees FlightGear answers
 * with. Both directions split names with the same parser, so "entry[2]" means the same child in
 * each. What is missing or of the wrong type becomes null, NaN or false rather than an exception,
 * so a result of Child can go straight into NumberIn or IsOn.
 */
#include "property_json.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vantrel::flightgear {

namespace {

using nlohmann::json;

// The name is a view into the parsed text, which must outlive the segment.
struct Segment {
  std::string_view name;
  int index = 0;
  bool indexed = false;
};

// "entry[2]" as the child entry with index 2, "rain-norm" as rain-norm.
Segment ParseSegment(std::string_view text) {
  Segment segment{text};
  const size_t open = text.find('[');
  // An empty text has no bracket, so back() is not reached for it.
  if (open == std::string_view::npos || text.back() != ']') return segment;
  int index = 0;
  const char* first = text.data() + open + 1;
  const char* last = text.data() + text.size() - 1;
  const auto [end, error] = std::from_chars(first, last, index);
  // Without a whole number between the brackets, as in "entry[]" or "entry[2x]", the full text
  // stays the name, with index 0.
  if (error != std::errc() || end != last) return segment;
  return {text.substr(0, open), index, true};
}

std::vector<Segment> Segments(std::string_view path) {
  std::vector<Segment> segments;
  // Empty parts are skipped: "/a//b/" gives a and b.
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) segments.push_back(ParseSegment(part));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

json Node(const Segment& segment) {
  json node = {{"name", std::string(segment.name)}};
  if (segment.indexed) node["index"] = segment.index;
  return node;
}

// A leaf has no "children", so it is not taken for a parent; a missing index counts as 0.
bool Names(const json& node, const Segment& segment) {
  return node.contains("children") &&
         node.value("name", std::string()) == segment.name &&
         node.value("index", 0) == segment.index;
}

// The text of a number: FlightGear holds some numbers as strings.
double NumberInText(const std::string& text) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must reach the end of the text: "12.5" gives 12.5, "12ft" gives NaN.
  if (error != std::errc() || end == text.data() ||
      end != text.data() + text.size()) {
    return std::nan("");
  }
  return value;
}

const json* ValueOf(const json* node) {
  if (node == nullptr || !node->is_object()) return nullptr;
  const auto found = node->find("value");
  return found == node->end() ? nullptr : &*found;
}

}  // namespace

json PostBody(std::string_view root, const std::vector<PropertyWrite>& writes) {
  json body = {{"children", json::array()}};
  // The slash keeps "/ab/c" out of the root "/a".
  const std::string prefix = std::string(root) + "/";
  for (const PropertyWrite& write : writes) {
    if (write.path.rfind(prefix, 0) != 0) continue;
    const std::vector<Segment> segments =
        Segments(std::string_view(write.path).substr(prefix.size()));
    if (segments.empty()) continue;
    json* children = &body["children"];
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
      // Only the last node is compared, which keeps the writes in their order: a/x, a/y share one
      // node a, but a/x, b/z, a/y make a second a after b.
      if (children->empty() || !Names(children->back(), segments[i])) {
        json node = Node(segments[i]);
        node["children"] = json::array();
        children->push_back(std::move(node));
      }
      children = &children->back()["children"];
    }
    json leaf = Node(segments.back());
    leaf["value"] = write.value;
    children->push_back(std::move(leaf));
  }
  return body;
}

// The first match wins, and "entry" finds the same child as "entry[0]". The pointer leads into
// `node` and is valid only while that lives unchanged.
const json* Child(const json& node, std::string_view name) {
  if (!node.is_object()) return nullptr;
  const auto children = node.find("children");
  if (children == node.end() || !children->is_array()) return nullptr;
  const Segment wanted = ParseSegment(name);
  for (const json& child : *children) {
    if (!child.is_object()) continue;
    const auto child_name = child.find("name");
    const auto child_index = child.find("index");
    const int index = child_index != child.end() && child_index->is_number()
                          ? child_index->get<int>()
                          : 0;
    if (child_name != child.end() && child_name->is_string() &&
        *child_name == wanted.name && index == wanted.index) {
      return &child;
    }
  }
  return nullptr;
}

double NumberIn(const json* node) {
  const json* value = ValueOf(node);
  if (value == nullptr) return std::nan("");
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return NumberInText(value->get<std::string>());
  return std::nan("");
}

bool IsOn(const json* node) {
  const json* value = ValueOf(node);
  if (value == nullptr) return false;
  if (value->is_boolean()) return value->get<bool>();
  // Other texts are judged as numbers: "1" is on, while "0" and "false" (NaN) are off.
  if (value->is_string() && *value == "true") return true;
  const double number = NumberIn(node);
  return !std::isnan(number) && number != 0;
}

}  // namespace vantrel::flightgear
