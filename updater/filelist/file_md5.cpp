#include "updater/filelist/file_md5.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr size_t kChunkSize = 65536;

}  // namespace

std::wstring GetFileMd5(const std::wstring& path) {
  std::ifstream file(WideToUtf8(path), std::ios::binary);
  if (!file) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};

  std::array<char, kChunkSize> chunk;
  while (file) {
    file.read(chunk.data(), chunk.size());
    if (file.bad()) return {};
    EVP_DigestUpdate(context.get(), chunk.data(), static_cast<size_t>(file.gcount()));
  }

  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return {};
  std::wstring hex;
  for (unsigned int i = 0; i < length; ++i) {
    wchar_t pair[3];
    std::swprintf(pair, 3, L"%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

}  // namespace zel
