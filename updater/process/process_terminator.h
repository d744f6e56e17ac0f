// Stopping the client's processes that run from the program folder before its files are replaced.
// Runs on the upgrade worker; waiting blocks the caller for up to 30 s per process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock/env.h"
#include "updater/common/status.h"

namespace zel {

class ProcessTerminator {
 public:
  // Stops `processName`, "ZelWeb.exe" and "ZelWebNew.exe" running from the program folder, then checks that
  // the client's former main process holds none of the product's libraries. Ok when all are stopped; otherwise
  // why the first one could not be.
  static Status KillMainProcess(const std::wstring& processName, Env& env = Env::Default());
};

// Ok when no process of program folder + `name` is left; ok at once for an empty name. Fails when the process
// list cannot be read.
Status StopProcessesByName(const std::wstring& name, Env& env = Env::Default());

// Ok when none of the processes that KillMainProcess stops runs; otherwise names the first that does, or why the
// process list cannot be read.
Status CheckClientStopped(const std::wstring& processName);

// Processes whose executable is `path` (compared in full when it holds a separator, else by file name),
// ignoring case, by ascending identifier. A process whose executable cannot be read (another user's) is found
// by the first argument it was started with, or by its command name when that argument is no absolute path.
// Fails, with the cause, when the system's process list cannot be read.
StatusOr<std::vector<std::uint32_t>> FindProcessIdsByPath(const std::wstring& path);

// Stops the process and waits (polling every 100 ms, at most 30000 ms by `env`) until it is gone.
Status TerminateProcessAndWait(std::uint32_t id, const std::wstring& path, Env& env = Env::Default());

// The process exists and its executable's file name is that of `path`, ignoring case (by its names when its
// executable cannot be read). An answer, not a step that can fail: a process that shows the system nothing of
// itself any more has ended.
bool IsProcessRunning(std::uint32_t id, const std::wstring& path);

// File names of the product's libraries ("libZel*.so") in `folder`, or why the folder cannot be listed.
StatusOr<std::vector<std::wstring>> ListProductLibraries(const std::wstring& folder);

// Whether the process has mapped a file whose name contains `name`; a failure when its mapped files cannot be read
// (it has ended).
StatusOr<bool> FindModuleInProcess(std::uint32_t id, const std::wstring& name);

// The library step after the stop. A library cannot be taken out of another process here, so it unloads nothing:
// ok when the process no longer holds a file whose name contains `name` (or has ended), otherwise which it holds.
Status CheckModuleReleased(std::uint32_t id, const std::wstring& name);

}  // namespace zel
