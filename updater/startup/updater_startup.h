// The update program from its start to its exit code: single-instance lock, log, command line, and in
// the verify stage the recovery of an unfinished replacement, the daily limit and the version check,
// then the main thread with the update window. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/lock/named_lock.h"
#include "updater/startup/upgrade_args.h"

namespace zel {

// The steps that other parts of the update program carry out for the start-up.
struct StartupSteps {
  // Rolls back the replacement recorded in the journal at `journalPath`; the outcome is not examined.
  std::function<void(const std::wstring& journalPath)> rollBackJournal;
  // Fetches the server's file list; true when it is newer than the local one.
  std::function<bool()> checkVersionUpdate;
  // Runs the UI loop with the update window until it closes. Its clean-up releases `instanceLock`.
  std::function<void(const UpgradeArgs& args, NamedLock& instanceLock)> runMainThread;
};

// `arguments` as the program received them, program path first, UTF-8. Returns the process's exit
// code: -1 when another instance runs (then nothing is written at all) or when today saw too many
// failed upgrades, 0 otherwise.
int RunUpdater(const std::vector<std::string>& arguments, const StartupSteps& steps);

}  // namespace zel
