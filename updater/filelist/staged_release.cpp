/*
 * Checks what a replacement will take from the update folder. CheckStagedList compares the digest
 * of the downloaded server list with the one recorded at download. CheckStagedFiles checks that
 * each staged file is there as a regular file of its listed size. Each returns its first failure
 * as a Status.
 */
#include "updater/filelist/staged_release.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/error/system_error.h"
#include "platform/fs/file_identity.h"
#include "platform/text/wide_text.h"
#include "updater/filelist/file_md5.h"
#include "updater/layout/installation_layout.h"

namespace zel {

Status CheckStagedList(const std::wstring& root, const std::wstring& listMd5) {
  const std::wstring list = ServerFileListPath(root);
  StatusOr<std::wstring> now = GetFileMd5(list);
  if (!now.ok()) return now.status().WithContext("下载后的服务端文件列表不可读");
  // Case is ignored, so either digest may be written in upper- or lowercase.
  if (SameMd5(*now, listMd5)) return {};
  return Status::Corrupt("服务端文件列表在下载后被改动：" + WideToUtf8(list) + " 下载时MD5：" + WideToUtf8(listMd5) +
                         " 现在MD5：" + WideToUtf8(*now));
}

Status CheckStagedFiles(const FileMap& updates, const std::wstring& root) {
  std::vector<std::pair<std::wstring, std::uint64_t>> files;
  files.reserve(updates.size());
  for (const auto& [key, info] : updates)
    files.emplace_back(UpdatePath(root, info.localpath, info.name), info.filesize);
  // Sorting by path makes the reported failure the first in path order rather than in map order.
  std::sort(files.begin(), files.end());
  for (const auto& [path, listed] : files) {
    std::optional<FileIdentity> found = GetFileIdentity(path);
    if (!found) {
      // A link, a folder or anything else in a file's place is not what was downloaded there.
      if (LastSystemError() == EINVAL) return Status::Refused("升级文件不是普通文件：" + WideToUtf8(path));
      return Status::PosixError(L"升级文件不可用：" + path, LastSystemError());
    }
    if (found->size != listed) {
      return Status::Corrupt("升级文件大小与列表不符：" + WideToUtf8(path) + " 大小：" + std::to_string(found->size) +
                             " 列表：" + std::to_string(listed));
    }
  }
  return {};
}

}  // namespace zel
