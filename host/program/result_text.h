// How ZelHost names a plug-in export's result: its name, where it has one, and its code. Any thread.
#pragma once

#include <string>

#include "platform/com/unknown.h"

namespace zel {

// "S_OK (0x00000000)", "E_FAIL (0x80004005)"; the code alone for a result without a name here.
std::string ResultText(HRESULT result);

}  // namespace zel
