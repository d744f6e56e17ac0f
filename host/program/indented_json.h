// A JSON value as the host prints it: indented as the JSON library's writer indents, each double as the shortest
// text that reads back as the same double, and every number with a point whatever locale the C library has. Any
// thread.
#pragma once

#include <json/json.h>

#include <string>

namespace zel {

std::string IndentedJson(const Json::Value& value);

}  // namespace zel
