// The update program from its start to its exit code: its usage on request, single-instance lock, log, command
// line, and in the verify stage the recovery of an unfinished replacement, the daily limit and the version check,
// then the main thread with the update window. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/lock/named_lock.h"
#include "updater/common/status.h"
#include "updater/startup/upgrade_args.h"

namespace zel {

// What the start-up has carried out by others: the verify stage's two steps are the update's own
// (Updater::RecoverUnfinished, Updater::CheckVersionUpdate), the main thread the window's; tests give their own.
// The stage's order, its daily limit and its records stay at the program's entry: readers of the log find those
// records by the entry's name ("[RunUpdater@"), and the update is made only once the entry holds the lock.
struct StartupSteps {
  // Called only when the installation's journal exists: rolls back the replacement it records within a bounded
  // time and deletes it once every file is back; fails, saying why, when the journal cannot be read or another run
  // holds it, or when files remain that it could not put back in that time (the journal then stays for the next
  // start).
  std::function<Status()> rollBackJournal;
  // Fetches the server's file list; true when it is newer than the local one, or why it could not tell.
  std::function<StatusOr<bool>()> checkVersionUpdate;
  // Runs the UI loop with the update window until it closes. Its clean-up releases `instanceLock`.
  std::function<void(const UpgradeArgs& args, NamedLock& instanceLock)> runMainThread;
};

// What "--help" prints on standard output.
extern const char kUpdaterUsage[];

// `arguments` as the program received them, program path first, UTF-8. Returns the process's exit code: 0 for
// "--help" (which prints kUpdaterUsage and touches no file); -1 when the program folder's path is not UTF-8 or
// another instance runs (then its one error record, on standard error and in the log when the log folder exists,
// is all that is written), when a journal is found after this start's lock went, when the journal's rollback is
// unfinished or when today saw too many failed upgrades;
// 0 otherwise.
int RunUpdater(const std::vector<std::string>& arguments, const StartupSteps& steps);

}  // namespace zel
