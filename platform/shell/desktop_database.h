// Telling the desktop that program entries changed. Any thread; blocks for at most a few seconds.
#pragma once

#include <string>

namespace zel {

// Runs "update-desktop-database -q folder" when that tool is on the PATH and waits for it (at most 10 s);
// without the tool nothing happens (menus then pick changes up by watching their folders).
void RefreshDesktopDatabase(const std::wstring& folder);

}  // namespace zel
