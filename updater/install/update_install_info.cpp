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

std::wstring UninstallKey(const std::wstring& short_name) { return kUninstallKeyPrefix + short_name + L"_pc"; }

std::wstring ShortcutFile(const std::wstring& folder, const std::wstring& name) {
  return folder + L"/" + name + std::wstring(kShortcutSuffix);
}

}  // namespace

bool UpdateInstallInfo::UpdateInfo(const std::wstring& mainProcessName) {
  const std::wstring new_config = NewConfigPath();
  const std::wstring old_config = OldConfigPath();
  const std::wstring exe_path = ProgramFolder() + mainProcessName;
  if (!Files().Exists(new_config) || !Files().Exists(old_config)) return false;
  std::wstring old_name;
  std::wstring new_name;
  if (!ReadSystemConfigValue(old_config, L"softName", old_name) ||
      !ReadSystemConfigValue(new_config, L"softName", new_name)) {
    return false;
  }
  // The names become file and folder names; one that is not a plain name would reach outside their folders.
  if (!IsPlainFileName(old_name) || !IsPlainFileName(new_name)) return false;

  ZLOG_INFO << "原始软件名：" << old_name << " 更改软件名：" << new_name;
  if (old_name != new_name) {
    deleteLink(old_name, new_name, exe_path);
    ReCreateUninstallInfo(exe_path);
    return true;
  }
  RefreshShortcutTarget(ShortcutFile(GetDesktopFolder(), new_name), exe_path);
  return false;
}

bool UpdateInstallInfo::deleteLink(const std::wstring& old_name, const std::wstring& new_name,
                                   const std::wstring& exe_path) {
  ZLOG_INFO << "删除快捷方式：" << old_name << "创建快捷方式：" << new_name;
  const std::wstring program_folder = ProgramFolder();

  const std::wstring desktop = GetDesktopFolder();
  DeleteDesktopShortcut(desktop, old_name);
  CreateShortcut(desktop, new_name, exe_path, L"", program_folder, exe_path);
  NotifyShellChange(desktop);

  const std::wstring programs = GetCommonProgramsFolder();
  const std::wstring old_folder = programs + L"/" + old_name;
  if (IsShortcutIntoProgramFolder(ShortcutFile(old_folder, old_name)) && Files().IsFolder(old_folder)) {
    DeleteFolderFiles(old_folder);
  }

  const std::wstring new_folder = programs + L"/" + new_name;
  if (!Files().IsFolder(new_folder)) Files().CreateFolders(new_folder);
  CreateShortcut(new_folder, new_name, exe_path, L"", program_folder, exe_path);
  const std::wstring uninstaller = program_folder + kUninstaller;
  CreateShortcut(new_folder, L"卸载" + new_name, uninstaller, L"", program_folder, uninstaller);
  NotifyShellChange(new_folder);
  return true;
}

bool UpdateInstallInfo::ReCreateUninstallInfo(const std::wstring& exe_path) {
  const std::wstring new_config = NewConfigPath();
  std::wstring name;
  std::wstring short_name;
  std::wstring company;
  std::wstring version;
  std::wstring old_short_name;
  if (!ReadSystemConfigValue(new_config, L"softName", name) ||
      !ReadSystemConfigValue(new_config, L"softNameAbbr", short_name) ||
      !ReadSystemConfigValue(new_config, L"companyName", company) ||
      !ReadSystemConfigValue(new_config, L"version", version) ||
      !ReadSystemConfigValue(OldConfigPath(), L"softNameAbbr", old_short_name)) {
    return false;
  }

  RegistryKey key;
  std::wstring key_name = UninstallKey(short_name);
  if (!key.Open(kUninstallHive + key_name)) {
    ZLOG_ERROR << "打开注册表项：" << key_name << "失败！";
    key_name = UninstallKey(old_short_name);
    if (!key.Open(kUninstallHive + key_name)) {
      ZLOG_ERROR << "打开注册表项：" << key_name << "失败！";
      return false;
    }
  }
  SetRegistryText(key, L"DisplayIcon", exe_path);
  SetRegistryText(key, L"DisplayName", name);
  SetRegistryText(key, L"DisplayVersion", version + L".0");
  SetRegistryText(key, L"Publisher", company);
  key.Close();
  ZLOG_INFO << "修改注册表卸载信息成功！";
  return true;
}

void SetRegistryText(RegistryKey& key, const std::wstring& name, const std::wstring& text) { key.SetText(name, text); }

}  // namespace zel
