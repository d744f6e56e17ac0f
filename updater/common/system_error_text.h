// The system's text for an error, as the update program's error records show it. Any thread.
#pragma once

#include <string>

namespace zel {

// "Unknown error" when the system has no text for `code`.
std::wstring GetSystemErrorText(int code);

}  // namespace zel
