#include "updater/install/update_install_info.h"

#include "platform/app/program_folder.h"
#include "platform/fs/file_system.h"
#include "platform/registry/registry_key.h"
#include "updater/install/shortcuts.h"
#include "updater/install/system_config.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

constexpr const wchar_t* kUninstallHive = L"HKEY_LOCAL_MACHINE\\";
constexpr const wchar_t* kUninstallKeyPrefix = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const wchar_t* kUninstaller = L"uninst.exe";

std::wstring NewConfigPath() { return ProgramFolder() + L"config/system.xml"; }
std::wstring OldConfigPath() { return ProgramFolder() + L"Backup/config/system.xml"; }

std::wstring UninstallKey(const std::wstring& shortName) { return kUninstallKeyPrefix + shortName + L"_pc"; }

std::wstring ShortcutFile(const std::wstring& folder, const std::wstring& name) {
  return folder + L"/" + name + std::wstring(kShortcutSuffix);
}

}  // namespace

bool UpdateInstallInfo::UpdateInfo(const std::wstring& mainProcessName) {
  const std::wstring newConfig = NewConfigPath();
  const std::wstring oldConfig = OldConfigPath();
  const std::wstring exePath = ProgramFolder() + mainProcessName;
  if (!Files().Exists(newConfig) || !Files().Exists(oldConfig)) return false;
  std::wstring oldName;
  std::wstring newName;
  if (!ReadSystemConfigValue(oldConfig, L"softName", oldName) ||
      !ReadSystemConfigValue(newConfig, L"softName", newName)) {
    return false;
  }
  // The names become file and folder names; one that is not a plain name would reach outside their folders.
  if (!IsPlainFileName(oldName) || !IsPlainFileName(newName)) return false;

  ZLOG_INFO << "原始软件名：" << oldName << " 更改软件名：" << newName;
  if (oldName != newName) {
    deleteLink(oldName, newName, exePath);
    ReCreateUninstallInfo(exePath);
    return true;
  }
  RefreshShortcutTarget(ShortcutFile(GetDesktopFolder(), newName), exePath);
  return false;
}

bool UpdateInstallInfo::deleteLink(const std::wstring& oldName, const std::wstring& newName,
                                   const std::wstring& exePath) {
  ZLOG_INFO << "删除快捷方式：" << oldName << "创建快捷方式：" << newName;
  const std::wstring programFolder = ProgramFolder();

  const std::wstring desktop = GetDesktopFolder();
  DeleteDesktopShortcuts(desktop, oldName + std::wstring(kShortcutSuffix));
  CreateShortcut(desktop, newName, exePath, L"", programFolder, exePath);
  NotifyShellChange(desktop);

  const std::wstring programs = GetCommonProgramsFolder();
  const std::wstring oldFolder = programs + L"/" + oldName;
  if (IsShortcutIntoProgramFolder(ShortcutFile(oldFolder, oldName)) && Files().IsFolder(oldFolder)) {
    DeleteFolderFiles(oldFolder);
  }

  const std::wstring newFolder = programs + L"/" + newName;
  if (!Files().IsFolder(newFolder)) Files().CreateFolders(newFolder);
  CreateShortcut(newFolder, newName, exePath, L"", programFolder, exePath);
  const std::wstring uninstaller = programFolder + kUninstaller;
  CreateShortcut(newFolder, L"卸载" + newName, uninstaller, L"", programFolder, uninstaller);
  NotifyShellChange(newFolder);
  return true;
}

bool UpdateInstallInfo::ReCreateUninstallInfo(const std::wstring& exePath) {
  const std::wstring newConfig = NewConfigPath();
  std::wstring name;
  std::wstring shortName;
  std::wstring company;
  std::wstring version;
  std::wstring oldShortName;
  if (!ReadSystemConfigValue(newConfig, L"softName", name) ||
      !ReadSystemConfigValue(newConfig, L"softNameAbbr", shortName) ||
      !ReadSystemConfigValue(newConfig, L"companyName", company) ||
      !ReadSystemConfigValue(newConfig, L"version", version) ||
      !ReadSystemConfigValue(OldConfigPath(), L"softNameAbbr", oldShortName)) {
    return false;
  }

  RegistryKey key;
  std::wstring keyName = UninstallKey(shortName);
  if (!key.Open(kUninstallHive + keyName)) {
    ZLOG_ERROR << "打开注册表项：" << keyName << "失败！";
    keyName = UninstallKey(oldShortName);
    if (!key.Open(kUninstallHive + keyName)) {
      ZLOG_ERROR << "打开注册表项：" << keyName << "失败！";
      return false;
    }
  }
  SetRegistryText(key, L"DisplayIcon", exePath);
  SetRegistryText(key, L"DisplayName", name);
  SetRegistryText(key, L"DisplayVersion", version + L".0");
  SetRegistryText(key, L"Publisher", company);
  key.Close();
  ZLOG_INFO << "修改注册表卸载信息成功！";
  return true;
}

void SetRegistryText(RegistryKey& key, const std::wstring& name, const std::wstring& text) { key.SetText(name, text); }

}  // namespace zel
