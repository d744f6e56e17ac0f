// The folder of the running executable, where the system keeps its files. Any thread.
#pragma once

#include <string>

namespace zel {

// Absolute folder of the running executable, ending in "/".
std::wstring ProgramFolder();

// The running executable's path as the system names it, as bytes; empty when it cannot be read. ProgramFolder() is
// its folder as text, which names the same folder only when these bytes are valid UTF-8.
std::string ProgramPathBytes();

// Tests put the program folder elsewhere; an empty text goes back to the executable's folder.
void OverrideProgramFolder(const std::wstring& folder);

}  // namespace zel
