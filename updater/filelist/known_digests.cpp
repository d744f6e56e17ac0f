/*
 * Reuses a remembered MD5 only while the file's identity still matches the one taken with it;
 * otherwise the file is read again.
 */
#include "updater/filelist/known_digests.h"

#include <optional>

#include "updater/filelist/file_md5.h"

namespace zel {

StatusOr<std::wstring> FileMd5(const std::wstring& path, const KnownDigests& known) {
  auto found = known.find(path);
  if (found != known.end()) {
    std::optional<FileIdentity> now = GetFileIdentity(path);
    if (now && *now == found->second.identity) return found->second.md5;
  }
  return GetFileMd5(path);
}

StatusOr<std::wstring> ReadAndRememberFileMd5(const std::wstring& path, KnownDigests& known) {
  std::optional<FileIdentity> before = GetFileIdentity(path);
  StatusOr<std::wstring> md5 = GetFileMd5(path);
  std::optional<FileIdentity> after = GetFileIdentity(path);
  // The identities taken before and after the read must match, so a file that changed during the
  // read is not remembered.
  if (md5.ok() && before && before == after) {
    known[path] = KnownDigest{*md5, *after};
  } else {
    known.erase(path);
  }
  return md5;
}

}  // namespace zel
