// The column menu's nested nodes read from an answer without recursion, so that no answer can drive the stack
// deep, and the menu of an answer as it is kept. Any thread; parsers and the named query call it.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_column_records.h"

namespace zel {

// Levels below the top that a menu may have; a real menu has two or three.
inline constexpr size_t kMaxMenuDepth = 64;

// Appends one node per element of `array` (null gives a node of defaults) to `nodes`, each with its "children"
// read the same way and complete before it is appended, in answer order at every level. Anything but an array
// with elements leaves `nodes` unchanged. An element that is neither an object nor null, or a node deeper than
// kMaxMenuDepth, throws: the top-level nodes appended before it stay, the one under way is dropped.
void ReadMenuNodes(const Json::Value& array, std::vector<std::shared_ptr<QVColumnDyna>>& nodes);

// The menu of an answer's root as JSON text, {"resObject": [nodes]}: each node keeps the members that ReadMenuNodes
// reads, as the answer gives them, and its "children" the same way; whatever else the answer holds is left out, so
// that reading it back costs no more than the menu. An element that is no object stays as it is.
std::string MenuText(const Json::Value& root);

}  // namespace zel
