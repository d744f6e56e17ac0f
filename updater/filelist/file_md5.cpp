/*
 * Computes MD5 digests with OpenSSL's EVP interface and checks digest text. An Md5Digest's context
 * is set up when it is made, fed by Update and finalised by Hex. ok_ turns false at the first
 * failed step, after which Update skips and Hex fails. GetFileMd5 feeds a file's pieces through
 * one digest.
 */
#include "updater/filelist/file_md5.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "updater/common/ignore_case.h"
#include "updater/common/regular_file_pieces.h"

namespace zel {

namespace {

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
  // The context is finalised now, so a second call fails instead of finalising it twice.
  ok_ = false;
  std::wstring hex;
  for (unsigned int i = 0; i < length; ++i) {
    wchar_t pair[3];
    // Each byte fills the three places with two lowercase digits and the terminator, so 16 bytes
    // give 32 characters.
    std::swprintf(pair, 3, L"%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

StatusOr<std::wstring> GetFileMd5(const std::wstring& path) {
  Md5Digest digest;
  ZEL_RETURN_IF_ERROR(ReadRegularFilePieces(path, [&digest](std::string_view piece) {
    digest.Update(piece.data(), piece.size());
    return Status();
  }));
  return digest.Hex();
}

bool IsMd5Text(std::wstring_view text) {
  return text.size() == kMd5Digits && std::all_of(text.begin(), text.end(), IsHexDigit);
}

bool SameMd5(std::wstring_view a, std::wstring_view b) { return EqualsIgnoreCase(a, b); }

}  // namespace zel
