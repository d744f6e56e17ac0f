// After a replacement: when the product was renamed, moves the launchers to the new name and rewrites the
// uninstall entry; otherwise points the desktop launcher at the client again. Runs on the upgrade worker.
#pragma once

#include <string>

#include "updater/common/status.h"

namespace zel {

class RegistryKey;

class UpdateInstallInfo {
 public:
  // Compares "softName" of "config/system.xml" with that of "Backup/config/system.xml": true when the names
  // differed and launchers and uninstall entry were rewritten, false when they are the same and the desktop
  // launcher starts the client, or when either file is missing (the configuration was not part of the update). A
  // failure when the two names cannot be read or are no plain file names, or when a step failed; every step is
  // tried whatever an earlier one did.
  static StatusOr<bool> UpdateInfo(const std::wstring& mainProcessName);
  // Removes the old name's launchers and creates the new name's on the desktop and in the menu. Goes on past a
  // failed step; the first one is the result.
  static Status deleteLink(const std::wstring& old_name, const std::wstring& new_name, const std::wstring& exe_path);
  // Rewrites DisplayIcon, DisplayName, DisplayVersion and Publisher of the existing uninstall key, found under
  // the new short name or else the old one; never creates the key. A failure when a name cannot be read, no key
  // exists or a value cannot be written.
  static Status ReCreateUninstallInfo(const std::wstring& exe_path);
};

Status SetRegistryText(RegistryKey& key, const std::wstring& name, const std::wstring& text);

}  // namespace zel
