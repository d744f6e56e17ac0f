// Reading JSON text that comes from the command line or a file the user names, where any depth and any size may
// arrive. Any thread.
#pragma once

#include <json/json.h>

#include <string_view>

#include "host/host_status.h"

namespace zel {

// The deepest nesting of arrays and objects that a text may have.
inline constexpr int kMaxJsonDepth = 1000;

// The value of `text`, or why there is none: it is no JSON, nests deeper than kMaxJsonDepth or memory runs out.
// Never throws.
HostStatusOr<Json::Value> ParseJsonText(std::string_view text);

}  // namespace zel
