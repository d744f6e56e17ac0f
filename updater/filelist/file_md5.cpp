#include "updater/filelist/file_md5.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>

#include "platform/text/wide_text.h"
#include "updater/common/ignore_case.h"

namespace zel {

namespace {

constexpr size_t kChunkSize = 65536;
constexpr size_t kMd5Digits = 32;

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

}  // namespace

Md5Digest::Md5Digest() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
  ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) == 1;
}

Md5Digest::~Md5Digest() = default;

void Md5Digest::Update(const void* data, std::size_t size) {
  if (ok_) ok_ = EVP_DigestUpdate(context_.get(), data, size) == 1;
}

StatusOr<std::wstring> Md5Digest::Hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int length = 0;
  if (!ok_ || EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1) {
    return Status::IoError("MD5 digest failed");
  }
  ok_ = false;
  std::wstring hex;
  for (unsigned int i = 0; i < length; ++i) {
    wchar_t pair[3];
    std::swprintf(pair, 3, L"%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

StatusOr<std::wstring> GetFileMd5(const std::wstring& path) {
  errno = 0;
  std::ifstream file(WideToUtf8(path), std::ios::binary);
  if (!file) return Status::PosixError(L"read " + path, errno != 0 ? errno : EIO);
  Md5Digest digest;
  std::array<char, kChunkSize> chunk;
  while (file) {
    errno = 0;
    file.read(chunk.data(), chunk.size());
    // A folder opens, and its first read fails.
    if (file.bad()) return Status::PosixError(L"read " + path, errno != 0 ? errno : EIO);
    digest.Update(chunk.data(), static_cast<size_t>(file.gcount()));
  }
  return digest.Hex();
}

bool IsMd5Text(std::wstring_view text) {
  return text.size() == kMd5Digits && std::all_of(text.begin(), text.end(), IsHexDigit);
}

bool SameMd5(std::wstring_view a, std::wstring_view b) { return EqualsIgnoreCase(a, b); }

}  // namespace zel
