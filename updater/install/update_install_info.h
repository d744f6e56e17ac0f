// After a replacement: when the product was renamed, moves the launchers to the new name and rewrites the
// uninstall entry; otherwise points the desktop launcher at the client again. Runs on the upgrade worker.
#pragma once

#include <string>

namespace zel {

class RegistryKey;

class UpdateInstallInfo {
 public:
  // Compares "softName" of "config/system.xml" with that of "Backup/config/system.xml". True when the names
  // differed and launchers and uninstall entry were rewritten.
  static bool UpdateInfo(const std::wstring& mainProcessName);
  // Removes the old name's launchers and creates the new name's on the desktop and in the menu. Always true.
  static bool deleteLink(const std::wstring& old_name, const std::wstring& new_name, const std::wstring& exe_path);
  // Rewrites DisplayIcon, DisplayName, DisplayVersion and Publisher of the existing uninstall key, found under
  // the new short name or else the old one; never creates the key.
  static bool ReCreateUninstallInfo(const std::wstring& exe_path);
};

void SetRegistryText(RegistryKey& key, const std::wstring& name, const std::wstring& text);

}  // namespace zel
