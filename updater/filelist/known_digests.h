// Digests already taken of files, each with the state of the file that it stands for, so that a file that stays
// unchanged is read for its digest only once: the digest computed while a file is unpacked is the one that its
// replacement checks. Plain values; any thread.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/fs/file_identity.h"
#include "updater/common/status.h"

namespace zel {

struct KnownDigest {
  // 32 lowercase hexadecimal characters.
  std::wstring md5;
  FileIdentity identity;
};

// By the file's path.
using KnownDigests = std::unordered_map<std::wstring, KnownDigest>;

// The MD5 of the file at `path` as GetFileMd5 gives it: the known one while the file is exactly as it was when that
// was taken (same file, size, content and status change times), else read now.
StatusOr<std::wstring> FileMd5(const std::wstring& path, const KnownDigests& known);

// GetFileMd5 of the file, remembered in `known` when the file did not change while it was read.
StatusOr<std::wstring> ReadAndRememberFileMd5(const std::wstring& path, KnownDigests& known);

}  // namespace zel
