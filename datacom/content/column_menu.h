// The column menu's nested nodes read from an answer without recursion, so that no answer can drive the stack
// deep. Any thread; parsers and the named query call it.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <memory>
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

}  // namespace zel
