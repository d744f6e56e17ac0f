// Feeds each input as an update archive from the server, unpacked as the download does: a file appears only when
// the entry was read whole and checked, never larger than the limit, and its digest is that of its content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_folder.h"
#include "updater/download/entry_unpacker.h"
#include "updater/filelist/file_md5.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint64_t kLimit = 1 << 20;
  const auto& folder = zel::FuzzProgramFolder();
  const auto archive = folder / "a.dll.zip";
  const auto file = folder / "a.dll";
  zel::WriteFuzzFile(archive, data, size);
  zel::DigestingWriter writer;
  zel::StatusOr<zel::KnownDigest> unpacked = zel::UnpackFirstEntry(archive.wstring(), file.wstring(), kLimit, writer);
  std::error_code error;
  const bool present = std::filesystem::is_regular_file(file, error);
  if (present != unpacked.ok()) std::abort();
  if (present) {
    if (std::filesystem::file_size(file) > kLimit) std::abort();
    if (unpacked->md5 != zel::GetFileMd5(file.wstring()).value()) std::abort();
    std::filesystem::remove(file);
  } else if (unpacked.status().cause().empty()) {
    std::abort();
  }
  return 0;
}
