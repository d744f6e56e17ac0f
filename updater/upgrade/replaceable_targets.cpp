/*
 * Checks, before the client stops, that every update target and the file list can be replaced:
 * each nearest existing folder is asked once, each existing file for removal, stopping at the
 * first refusal.
 */
#include "updater/upgrade/replaceable_targets.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"
#include "platform/fs/write_access.h"
#include "updater/common/folder_tools.h"
#include "updater/layout/installation_layout.h"

namespace zel {

Status CheckTargetsReplaceable(const FileMap& updates, const std::wstring& root) {
  std::vector<std::wstring> targets;
  targets.reserve(updates.size() + 1);
  for (const auto& [key, info] : updates) targets.push_back(key);
  targets.push_back(FileListPath(root));
  // Sorted so that the first refusal is the first in path order.
  std::sort(targets.begin(), targets.end());
  // With root ending in "/", this is the program folder itself, so the walk up never climbs above
  // it.
  const std::wstring top = ParentFolder(root + L"x");
  std::set<std::wstring> asked;
  for (const std::wstring& target : targets) {
    std::wstring folder = ParentFolder(target);
    while (folder.size() > top.size() && !Files().IsFolder(folder)) folder = ParentFolder(folder);
    // Targets sharing a folder ask it only once.
    if (asked.insert(folder).second && !CanChangeFolder(folder)) {
      return Status::PosixError(L"目录不可写：" + folder, LastSystemError());
    }
    if (Files().Exists(target) && !CanTakeFileOut(target)) {
      return Status::PosixError(L"文件不可替换：" + target, LastSystemError());
    }
  }
  return {};
}

}  // namespace zel
