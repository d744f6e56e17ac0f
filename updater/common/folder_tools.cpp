/*
 * Deletes what a folder holds and prepares the program's own folders. DeleteFolderContent tries an
 * unlink on each entry first and goes into an entry only when it is a folder; it keeps the first
 * failure and goes on. EmptyFolder is that call with sub-folders removed as well. EnsureOwnFolder
 * takes away a link at the folder's name, then creates the folder below its parent.
 */
#include "updater/common/folder_tools.h"

#include <vector>

#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"

namespace zel {

Status EmptyFolder(const std::wstring& folder) { return DeleteFolderContent(folder, true); }

Status DeleteFolderContent(const std::wstring& folder, bool remove_subfolders) {
  std::vector<std::wstring> names;
  // A folder that cannot be listed fails at once, and nothing inside it is touched.
  if (!Files().ListFolder(folder, names)) return Status::PosixError(L"list " + folder, LastSystemError());
  const std::wstring base = WithTrailingSlash(folder);
  Status first;
  auto keep_first = [&first](Status status) {
    if (first.ok()) first = std::move(status);
  };
  for (const auto& name : names) {
    const std::wstring path = base + name;
    // Unlinking first removes files and links alike; only a real folder refuses it.
    if (Files().DeleteFile(path)) continue;
    // The unlink's error is read now, before IsFolder can replace it.
    const int error = LastSystemError();
    if (!Files().IsFolder(path)) {
      keep_first(Status::PosixError(L"unlink " + path, error));
      continue;
    }
    // rmdir is still tried when the content failed; its own failure then loses to the earlier one.
    keep_first(DeleteFolderContent(path, remove_subfolders));
    if (remove_subfolders && !Files().DeleteFolder(path)) {
      keep_first(Status::PosixError(L"rmdir " + path, LastSystemError()));
    }
  }
  return first;
}

StatusOr<bool> EnsureOwnFolder(const std::wstring& folder) {
  std::wstring path = folder;
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  bool link_removed = false;
  if (Files().IsLink(path)) {
    if (!Files().DeleteFile(path)) return Status::PosixError(L"unlink " + path, LastSystemError());
    link_removed = true;
  }
  if (!Files().CreateFoldersBelow(ParentFolder(path), path, nullptr)) {
    return Status::PosixError(L"mkdir " + path, LastSystemError());
  }
  return link_removed;
}

std::wstring WithTrailingSlash(std::wstring path) {
  if (!path.empty() && path.back() != L'/') path += L'/';
  return path;
}

std::wstring ParentFolder(const std::wstring& path) {
  size_t separator = path.rfind(L'/');
  // "/a/b" gives "/a"; "/a" and "a" both give "".
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

}  // namespace zel
