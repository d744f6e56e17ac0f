// Values of the installation's configuration file "config/system.xml" (plain or encrypted): the children of
// its "root" element. Any thread.
#pragma once

#include <string>

#include "updater/common/status.h"

namespace zel {

// The text of the child `key` of the top-level "root" (empty when it has none), or why there is none: the file is
// missing or unreadable, or has no "root" or no such child.
StatusOr<std::wstring> ReadSystemConfigValue(const std::wstring& file, const std::wstring& key);

}  // namespace zel
