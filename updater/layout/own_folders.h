// The update program's own folders that it writes and empties ("Update/", "Backup/"), made real folders before it
// does: never written through a link in their place. The thread that writes them.
#pragma once

#include <string>

#include "updater/common/status.h"

namespace zel {

// EnsureOwnFolder of `folder`, recording once when a link in its place was taken away. "Logs/" is not made here:
// the start-up makes it before the log that would take the record is open.
Status MakeUpgradeFolder(const std::wstring& folder);

}  // namespace zel
