// The interface address table: module key to interface name to address (or a local file path), read from
// "Config//urlcom.xml" beside the host executable. The dispatcher loads it once; a loaded table is only read,
// from any thread.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace zel {

// UTF-8 keys, compared byte by byte.
using UrlTable = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;

// Makes the host executable's folder the process's current directory, which the host relies on from then on, and
// fills `table` from "Config//urlcom.xml" there (plain, else its ".yt" form). True when at least one module was
// read. Throws only when the crypto library cannot start.
bool LoadUrlConfig(UrlTable& table);

}  // namespace zel
