// Values of the installation's configuration file "config/system.xml" (plain or encrypted): the children of
// its "root" element. Any thread.
#pragma once

#include <string>

namespace zel {

// False when the file is missing or unreadable, or has no top-level "root" or no child `key` in it.
// `value` is the child's text, empty when it has none.
bool ReadSystemConfigValue(const std::wstring& file, const std::wstring& key, std::wstring& value);

}  // namespace zel
