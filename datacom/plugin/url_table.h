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

// What loading the table came to.
struct UrlTableLoad {
  // At least one module was read.
  bool loaded = false;
  // Why the file there could not be read as a table ("Config/urlcom.xml.yt: not a regular file"); empty when it
  // was, or when there is neither file.
  std::string unreadable;
};

// Makes the host executable's folder the process's current directory, which the host relies on from then on, and
// fills `table` from "Config//urlcom.xml" there (plain, else its ".yt" form). Only a regular file of at most
// kMaxEncryptedDocumentBytes is read, without waiting on it and without following a link in "Config". Throws only
// when the crypto library cannot start.
UrlTableLoad LoadUrlConfig(UrlTable& table);

}  // namespace zel
