// The lock that keeps a second update program off the installation ("ZelUpdater.exe.lock" in the program
// folder) as long as it is held: a lock whose file was removed or replaced keeps nobody out, since the next
// program locks the new file at that name. Any thread that the lock's owner lets use it, one at a time.
#pragma once

#include "platform/lock/named_lock.h"
#include "updater/common/status.h"

namespace zel {

// Ok while `lock` still holds the installation: its file is still the one at its name. Otherwise why not.
Status CheckInstallationLock(const NamedLock& lock);

// Ok when `lock` holds the installation, or once it holds it again after its file went (nobody else took the
// new one); otherwise why not: another update program holds the installation now.
Status RetakeInstallationLock(NamedLock& lock);

}  // namespace zel
