// Starting the client again when the update program finishes. Any thread; does not wait for the program.
#pragma once

#include <string>

namespace zel {

// Starts folder + `file` in its own session with `folder` as working folder. `parameters` is split at
// blanks, a double-quoted part staying one argument. An empty file name starts nothing. The outcome is
// not reported.
void LaunchProgram(const std::wstring& folder, const std::wstring& file, const std::wstring& parameters);

}  // namespace zel
