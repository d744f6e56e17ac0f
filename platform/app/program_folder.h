// The folder of the running executable, where the system keeps its files. Any thread.
#pragma once

#include <string>

namespace zel {

// Absolute folder of the running executable, ending in "/".
std::wstring ProgramFolder();

// Tests put the program folder elsewhere; an empty text goes back to the executable's folder.
void OverrideProgramFolder(const std::wstring& folder);

}  // namespace zel
