#include "updater/filelist/file_md5.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "platform/fs/regular_file.h"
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
  RegularFileReader file(path);
  if (file.not_regular()) return Status::Refused("read " + WideToUtf8(path) + ": not a regular file");
  if (!file.ok()) return Status::PosixError(L"read " + path, file.error());
  Md5Digest digest;
  std::array<char, kChunkSize> chunk;
  for (;;) {
    std::optional<std::size_t> got = file.Read(chunk.data(), chunk.size());
    if (!got) return Status::PosixError(L"read " + path, file.error());
    if (*got == 0) return digest.Hex();
    digest.Update(chunk.data(), *got);
  }
}

bool IsMd5Text(std::wstring_view text) {
  return text.size() == kMd5Digits && std::all_of(text.begin(), text.end(), IsHexDigit);
}

bool SameMd5(std::wstring_view a, std::wstring_view b) { return EqualsIgnoreCase(a, b); }

}  // namespace zel
