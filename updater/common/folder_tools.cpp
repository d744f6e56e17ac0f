#include "updater/common/folder_tools.h"

#include <vector>

#include "platform/error/system_error.h"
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

Status EnsureOwnFolder(const std::wstring& folder, bool& link_removed) {
  std::wstring path = folder;
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  link_removed = false;
  if (Files().IsLink(path)) {
    if (!Files().DeleteFile(path)) return Status::PosixError(L"unlink " + path, LastSystemError());
    link_removed = true;
  }
  if (!Files().CreateFoldersBelow(ParentFolder(path), path, nullptr)) {
    return Status::PosixError(L"mkdir " + path, LastSystemError());
  }
  return {};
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
