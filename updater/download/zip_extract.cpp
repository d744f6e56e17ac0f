#include "updater/download/zip_extract.h"

#include <unzip.h>

#include <array>
#include <fstream>

#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr int kBlockSize = 8192;

}  // namespace

bool ExtractFirstZipEntry(const std::wstring& archive, const std::wstring& file) {
  unzFile zip = unzOpen64(WideToUtf8(archive).c_str());
  if (!zip) return false;
  if (unzGoToFirstFile(zip) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
    unzClose(zip);
    return false;
  }
  std::ofstream out(WideToUtf8(file), std::ios::binary | std::ios::trunc);
  if (!out) {
    unzCloseCurrentFile(zip);
    unzClose(zip);
    return false;
  }
  std::array<char, kBlockSize> block;
  for (;;) {
    int read = unzReadCurrentFile(zip, block.data(), kBlockSize);
    if (read <= 0) break;
    out.write(block.data(), read);
  }
  out.close();
  unzCloseCurrentFile(zip);
  unzClose(zip);
  return true;
}

}  // namespace zel
