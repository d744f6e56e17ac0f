// Launchers as freedesktop desktop entries ("name.desktop" files with Exec, Path and Icon), the desktop's
// and the menus' form of a shortcut. Any thread; one entry file is not written by two at once.
#pragma once

#include <string>

namespace zel {

struct DesktopEntry {
  std::wstring name;
  // The program that the launcher starts (the first word of Exec).
  std::wstring target;
  // The rest of the command line, as a launcher splits it.
  std::wstring arguments;
  std::wstring working_folder;
  std::wstring icon;
};

// Writes an application entry at `path`, replacing any file there; empty fields are left out. The file is
// made executable, as desktops require before they start a launcher. False with errno.
bool SaveDesktopEntry(const std::wstring& path, const DesktopEntry& entry);

// False when the file cannot be read or has no "Desktop Entry" group with an Exec key.
bool LoadDesktopEntry(const std::wstring& path, DesktopEntry& entry);

// Points an existing entry at `target`, keeping its arguments and every other key.
bool SetDesktopEntryTarget(const std::wstring& path, const std::wstring& target);

}  // namespace zel
