// The system's text for an error number (errno). Any thread.
#pragma once

#include <string>

namespace zel {

// "Unknown error" when the system has no text for `code`.
std::wstring SystemErrorText(int code);

// The calling thread's last error number.
int LastSystemError();

}  // namespace zel
