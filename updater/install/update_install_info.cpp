/*
 * Compares the product name in the backed-up configuration with the one in the new configuration.
 * When the name changed, it moves the desktop and menu launchers to the new name and rewrites the
 * uninstall entry in the registry. When the name is unchanged, it only points the desktop launcher
 * at the program again. Both configuration paths are derived afresh from the running program's
 * folder on every call. Launcher steps record their first failure and carry on, while registry
 * writes stop at their first failure.
 */
#include "updater/install/update_install_info.h"

#include "platform/app/program_folder.h"
#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"
#include "platform/registry/registry_key.h"
#include "platform/text/wide_text.h"
#include "updater/install/shortcuts.h"
#include "updater/install/system_config.h"
#include "updater/layout/installation_layout.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

constexpr const wchar_t* kUninstallHive = L"HKEY_LOCAL_MACHINE\\";
constexpr const wchar_t* kUninstallKeyPrefix = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const wchar_t* kUninstaller = L"uninst.exe";

std::wstring NewConfigPath() { return SystemConfigPath(ProgramFolder()); }
std::wstring OldConfigPath() { return BackedUpSystemConfigPath(ProgramFolder()); }

// For example, the short name "abc" gives
// "Software\Microsoft\Windows\CurrentVersion\Uninstall\abc_pc".
std::wstring UninstallKey(const std::wstring& short_name) { return kUninstallKeyPrefix + short_name + L"_pc"; }

std::wstring ShortcutFile(const std::wstring& folder, const std::wstring& name) {
  return folder + L"/" + name + std::wstring(kShortcutSuffix);
}

}  // namespace

StatusOr<bool> UpdateInstallInfo::UpdateInfo(const std::wstring& mainProcessName) {
  const std::wstring exe_path = ProgramFolder() + mainProcessName;
  // Backup/ is emptied before each replacement: without the configuration there, it was not part of this one.
  if (!Files().Exists(OldConfigPath()) || !Files().Exists(NewConfigPath())) return false;
  // Any missing or unreadable value ends the call before a launcher or registry value is touched.
  ZEL_ASSIGN_OR_RETURN(const std::wstring old_name, ReadSystemConfigValue(OldConfigPath(), L"softName"));
  ZEL_ASSIGN_OR_RETURN(const std::wstring new_name, ReadSystemConfigValue(NewConfigPath(), L"softName"));
  // The names become file and folder names; one that is not a plain name would reach outside their folders.
  for (const std::wstring& name : {old_name, new_name}) {
    if (!IsPlainFileName(name)) return Status::Refused("软件名不是文件名：" + WideToUtf8(name));
  }

  ZLOG_INFO << "原始软件名：" << old_name << " 更改软件名：" << new_name;
  if (old_name != new_name) {
    // Both steps run before either result is checked, so a failed launcher move does not keep the
    // uninstall entry from being rewritten; the launcher failure is the one reported when both
    // fail.
    const Status moved = deleteLink(old_name, new_name, exe_path);
    const Status rewritten = ReCreateUninstallInfo(exe_path);
    ZEL_RETURN_IF_ERROR(moved);
    ZEL_RETURN_IF_ERROR(rewritten);
    return true;
  }
  // With the name unchanged, only the desktop launcher is refreshed and the menu launchers are
  // left as they are; a missing desktop launcher makes the whole call fail.
  ZEL_RETURN_IF_ERROR(RefreshShortcutTarget(ShortcutFile(GetDesktopFolder(), new_name), exe_path));
  return false;
}

Status UpdateInstallInfo::deleteLink(const std::wstring& old_name, const std::wstring& new_name,
                                     const std::wstring& exe_path) {
  ZLOG_INFO << "删除快捷方式：" << old_name << "创建快捷方式：" << new_name;
  const std::wstring program_folder = ProgramFolder();
  Status first;
  // Every later step still runs after a failure; only the first failure is kept and returned.
  auto keep_first = [&first](Status status) {
    if (first.ok()) first = std::move(status);
  };

  const std::wstring desktop = GetDesktopFolder();
  // A launcher that exists but is not ours yields false, an ok status, so another program's
  // launcher with the old name neither blocks nor fails the move.
  keep_first(DeleteDesktopShortcut(desktop, old_name).status());
  keep_first(CreateShortcut(desktop, new_name, exe_path, L"", program_folder, exe_path));
  NotifyShellChange(desktop);

  const std::wstring programs = GetCommonProgramsFolder();
  const std::wstring old_folder = programs + L"/" + old_name;
  // An old menu launcher that cannot be read says nothing of where it points: its folder is left alone.
  if (IsShortcutIntoProgramFolder(ShortcutFile(old_folder, old_name)).value_or(false) && Files().IsFolder(old_folder)) {
    keep_first(DeleteFolderFiles(old_folder));
  }

  const std::wstring new_folder = programs + L"/" + new_name;
  // A failed mkdir is recorded, but the launcher writes are still attempted; their failures do not
  // replace this first one.
  if (!Files().IsFolder(new_folder) && !Files().CreateFolders(new_folder)) {
    keep_first(Status::PosixError(L"mkdir " + new_folder, LastSystemError()));
  }
  keep_first(CreateShortcut(new_folder, new_name, exe_path, L"", program_folder, exe_path));
  const std::wstring uninstaller = program_folder + kUninstaller;
  // A second launcher starts the uninstaller from the program folder and uses its own prefixed
  // name, so it never collides with the main launcher.
  keep_first(CreateShortcut(new_folder, L"卸载" + new_name, uninstaller, L"", program_folder, uninstaller));
  NotifyShellChange(new_folder);
  return first;
}

Status UpdateInstallInfo::ReCreateUninstallInfo(const std::wstring& exe_path) {
  const std::wstring new_config = NewConfigPath();
  ZEL_ASSIGN_OR_RETURN(const std::wstring name, ReadSystemConfigValue(new_config, L"softName"));
  ZEL_ASSIGN_OR_RETURN(const std::wstring short_name, ReadSystemConfigValue(new_config, L"softNameAbbr"));
  ZEL_ASSIGN_OR_RETURN(const std::wstring company, ReadSystemConfigValue(new_config, L"companyName"));
  ZEL_ASSIGN_OR_RETURN(const std::wstring version, ReadSystemConfigValue(new_config, L"version"));
  // The old short name is read up front, because the uninstall key may still be registered under
  // the previous abbreviation.
  ZEL_ASSIGN_OR_RETURN(const std::wstring old_short_name, ReadSystemConfigValue(OldConfigPath(), L"softNameAbbr"));

  RegistryKey key;
  std::wstring key_name = UninstallKey(short_name);
  if (!key.Open(kUninstallHive + key_name)) {
    ZLOG_ERROR << "打开注册表项：" << key_name << "失败！";
    key_name = UninstallKey(old_short_name);
    // The key is looked up under the new short name first and the old one second; the call fails
    // only when neither key opens.
    if (!key.Open(kUninstallHive + key_name)) {
      ZLOG_ERROR << "打开注册表项：" << key_name << "失败！";
      return Status::NotFound("打开注册表项失败：" + WideToUtf8(key_name));
    }
  }
  Status written = SetRegistryText(key, L"DisplayIcon", exe_path);
  if (written.ok()) written = SetRegistryText(key, L"DisplayName", name);
  // The version gets one more component: "2.3" is written as "2.3.0".
  if (written.ok()) written = SetRegistryText(key, L"DisplayVersion", version + L".0");
  if (written.ok()) written = SetRegistryText(key, L"Publisher", company);
  // The key is closed before the first write failure is returned, so an error does not leave it
  // open.
  key.Close();
  ZEL_RETURN_IF_ERROR(written);
  ZLOG_INFO << "修改注册表卸载信息成功！";
  return {};
}

Status SetRegistryText(RegistryKey& key, const std::wstring& name, const std::wstring& text) {
  // Turns the key's boolean result into a status that names the value that could not be written.
  if (key.SetText(name, text)) return {};
  return Status::IoError("写入注册表值失败：" + WideToUtf8(name));
}

}  // namespace zel
