/*
 * Reads through RegularFileReader into one 64 KiB stack buffer and passes each filled part to the
 * callback until a read returns zero.
 */
#include "updater/common/regular_file_pieces.h"

#include <array>
#include <cstddef>
#include <optional>

#include "platform/fs/regular_file.h"
#include "platform/text/wide_text.h"

namespace zel {

Status ReadRegularFilePieces(const std::wstring& path, const std::function<Status(std::string_view piece)>& take) {
  RegularFileReader file(path);
  // The not-regular test comes before ok(), so such a file is Refused rather than reported as a
  // system error.
  if (file.not_regular()) return Status::Refused("read " + WideToUtf8(path) + ": not a regular file");
  if (!file.ok()) return Status::PosixError(L"read " + path, file.error());
  std::array<char, 65536> piece;
  for (;;) {
    std::optional<std::size_t> got = file.Read(piece.data(), piece.size());
    if (!got) return Status::PosixError(L"read " + path, file.error());
    if (*got == 0) return Status();
    ZEL_RETURN_IF_ERROR(take(std::string_view(piece.data(), *got)));
  }
}

}  // namespace zel
