/*
 * Makes an upgrade folder real through EnsureOwnFolder, logging a replaced link as an error; a
 * failure returns unlogged.
 */
#include "updater/layout/own_folders.h"

#include "updater/common/folder_tools.h"
#include "updater/log/updater_log.h"

namespace zel {

Status MakeUpgradeFolder(const std::wstring& folder) {
  StatusOr<bool> link_removed = EnsureOwnFolder(folder);
  if (link_removed.value_or(false)) ZLOG_ERROR << "升级目录是符号链接，已删除该链接并新建目录：" << folder;
  return std::move(link_removed).status();
}

}  // namespace zel
