/*
 * Maps a system error code to its wide text for display.
 */
#include "updater/common/system_error_text.h"

#include "platform/error/system_error.h"

namespace zel {

std::wstring GetSystemErrorText(int code) { return SystemErrorText(code); }

}  // namespace zel
