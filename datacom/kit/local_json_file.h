// The local JSON files of the installation that the address table names (the strategy lists): read whole and
// parsed. Any thread; the first address lookup of the process may make the host executable's folder the current
// directory, against which a relative path resolves.
#pragma once

#include <json/json.h>

#include <string_view>

namespace zel {

// The JSON of the file whose path the address table holds under (`module`, `name`): the file's bytes up to its
// first NUL, parsed. A null root when the entry is missing, or the file cannot be read whole or is not JSON.
Json::Value ReadLocalJsonFile(std::string_view module, std::string_view name);

}  // namespace zel
