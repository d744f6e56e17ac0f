// Starting the client again when the update program finishes. Any thread; does not wait for the program.
#pragma once

#include <string>

#include "updater/common/status.h"

namespace zel {

// Starts folder + `file` in its own session with `folder` as working folder. `parameters` is split at
// blanks, a double-quoted part staying one argument. An empty file name starts nothing. A failure says why the
// program could not be started (not found, not executable, the folder not there).
Status LaunchProgram(const std::wstring& folder, const std::wstring& file, const std::wstring& parameters);

}  // namespace zel
