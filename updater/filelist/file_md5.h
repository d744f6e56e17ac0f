// MD5 digests of file contents, as the file lists write them. Any thread; one Md5Digest per thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "updater/common/status.h"

struct evp_md_ctx_st;

namespace zel {

// A digest fed piece by piece, for content that passes by once (an unpacked file while it is written).
class Md5Digest {
 public:
  Md5Digest();
  ~Md5Digest();
  Md5Digest(const Md5Digest&) = delete;
  Md5Digest& operator=(const Md5Digest&) = delete;

  void Update(const void* data, std::size_t size);
  // 32 lowercase hexadecimal characters, or why the crypto library could not make them. Call once.
  StatusOr<std::wstring> Hex();

 private:
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
  bool ok_ = false;
};

// 32 lowercase hexadecimal characters, or why the file cannot be read ("read <path>: <errno's text>"). Only a regular
// file is read: a link at `path`, a FIFO or a folder is refused ("read <path>: not a regular file"), never waited on.
StatusOr<std::wstring> GetFileMd5(const std::wstring& path);

// Whether `text` is an MD5 as a list may write it: 32 hexadecimal digits, in either case.
bool IsMd5Text(std::wstring_view text);

// Whether two hexadecimal digests are the same digest: servers write theirs in either case.
bool SameMd5(std::wstring_view a, std::wstring_view b);

}  // namespace zel
