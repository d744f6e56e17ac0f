// Reading a file that another local program may have put in place, piece by piece: only a regular file is read,
// never through a link at its name, and nothing waits on a FIFO or a device. Any thread; one file per call.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "updater/common/status.h"

namespace zel {

// Hands the file at `path` to `take` in pieces of up to 64 KiB, in order, and stops at the first failure `take`
// returns. Refuses what is not a regular file ("read <path>: not a regular file"); an open or read that fails
// gives the system's cause.
Status ReadRegularFilePieces(const std::wstring& path, const std::function<Status(std::string_view piece)>& take);

}  // namespace zel
