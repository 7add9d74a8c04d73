// FlightGear's property tree as its HTTP server's JSON shows it: a node is
// an object with its "name", "index" (0 when left out), "value" and, for a
// node with children, "children", an array. A POST of such an object to
// /json/PATH sets the nodes it names below PATH, child after child in the
// order of the arrays, creating those that are missing; a GET of /json/PATH
// (with ?d=DEPTH for more than one level) answers the node PATH.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "written_properties.h"

namespace vantrel::flightgear {

// The body of one POST to /json`root` that makes the writes, in their order:
// each path below `root` becomes a chain of named children, and a write
// shares the chain of the write before it as far as their paths agree, so
// that the body stays small and FlightGear still takes the writes one after
// another. Paths outside `root` are left out.
nlohmann::json PostBody(std::string_view root,
                        const std::vector<PropertyWrite>& writes);

// The child `name` of an answered node ("entry[2]" is the child entry with
// index 2); null when it has none.
const nlohmann::json* Child(const nlohmann::json& node, std::string_view name);

// The number a node's value holds: a JSON number, or a text that is one
// (a property FlightGear holds as a string); NaN for anything else.
double NumberIn(const nlohmann::json* node);

// Whether a node's bool value is on, as FlightGear reads one: true, a
// number other than 0, or the text "true" or such a number.
bool IsOn(const nlohmann::json* node);

}  // namespace vantrel::flightgear
