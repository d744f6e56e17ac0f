#include "updater/common/folder_tools.h"

#include <vector>

#include "platform/fs/file_system.h"

namespace zel {

bool EmptyFolder(const std::wstring& folder) { return DeleteFolderContent(folder, true); }

bool DeleteFolderContent(const std::wstring& folder, bool remove_subfolders) {
  std::vector<std::wstring> names;
  if (!Files().ListFolder(folder, names)) return false;
  const std::wstring base = AppendBackslash(folder);
  bool all = true;
  for (const auto& name : names) {
    const std::wstring path = base + name;
    // Unlinking first removes files and links alike; only a real folder refuses it.
    if (Files().DeleteFile(path)) continue;
    if (!Files().IsFolder(path)) {
      all = false;
      continue;
    }
    all = DeleteFolderContent(path, remove_subfolders) && all;
    if (remove_subfolders) all = Files().DeleteFolder(path) && all;
  }
  return all;
}

std::wstring AppendBackslash(std::wstring path) {
  if (!path.empty() && path.back() != L'/') path += L'/';
  return path;
}

std::wstring ParentFolder(const std::wstring& path) {
  size_t separator = path.rfind(L'/');
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

}  // namespace zel
