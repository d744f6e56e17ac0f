// Reading JSON text that comes from the command line or a file the user names, where any depth and any size may
// arrive. Any thread.
#pragma once

#include <json/json.h>

#include <string>
#include <string_view>

namespace zel {

// The deepest nesting of arrays and objects that a text may have.
inline constexpr int kMaxJsonDepth = 1000;

// Parses `text` into `value`; false, with the reason in `error`, when it is no JSON, nests deeper than
// kMaxJsonDepth or memory runs out. Never throws.
bool ParseJsonText(std::string_view text, Json::Value& value, std::string& error);

}  // namespace zel
