/*
 * Compares two names without following links. lstat decides their kinds first; two links compare
 * by their text, two regular files of equal size by reading both side by side in 64 KiB chunks,
 * and any other pair counts as different. A missing name gives false, and other failures give
 * nullopt with errno set.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs/link_text_linux.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/same_content.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

// 64 KiB per side, so two buffers of this size are held during a comparison.
constexpr std::size_t kChunk = 1 << 16;

// Reads up to `size` bytes, fewer only at the file's end; none, with errno, when a read fails.
std::optional<std::size_t> ReadFully(RegularFileReader& file, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::optional<std::size_t> got = file.Read(data + done, size - done);
    if (!got) {
      errno = file.error();
      return std::nullopt;
    }
    if (*got == 0) break;
    done += *got;
  }
  return done;
}

std::optional<bool> SameBytes(const std::wstring& first, const std::wstring& second) {
  RegularFileReader a(first);
  RegularFileReader b(second);
  for (const RegularFileReader* file : {&a, &b}) {
    if (file->ok()) continue;
    // Something else took a name since it was looked at.
    errno = file->error() != 0 ? file->error() : EINVAL;
    return std::nullopt;
  }
  std::vector<char> left(kChunk), right(kChunk);
  for (;;) {
    const std::optional<std::size_t> read_left = ReadFully(a, left.data(), kChunk);
    if (!read_left) return std::nullopt;
    const std::optional<std::size_t> read_right = ReadFully(b, right.data(), kChunk);
    if (!read_right) return std::nullopt;
    // ReadFully returns a short count only at a file's end, so two files of the same length read
    // equal counts at every step.
    if (*read_left != *read_right || std::memcmp(left.data(), right.data(), *read_left) != 0) return false;
    // Both files ended at the same point, with every chunk equal.
    if (*read_left == 0) return true;
  }
}

}  // namespace

std::optional<bool> SameContent(const std::wstring& first, const std::wstring& second) {
  const std::string a = WideToUtf8(first);
  const std::string b = WideToUtf8(second);
  struct stat left {
  }, right{};
  if (::lstat(a.c_str(), &left) != 0 || ::lstat(b.c_str(), &right) != 0) {
    // errno is left by whichever lstat failed; a name missing on either side cannot hold the same
    // thing.
    if (errno == ENOENT) return false;
    return std::nullopt;
  }
  if (S_ISLNK(left.st_mode) && S_ISLNK(right.st_mode)) {
    const auto text_left = ReadLinkText(a);
    // The second link is read only when the first was, so errno stays that of the first failure.
    const auto text_right = text_left ? ReadLinkText(b) : std::nullopt;
    if (!text_left || !text_right) return std::nullopt;
    return *text_left == *text_right;
  }
  // Sizes from lstat are compared first, so files of different length are told apart without being
  // read.
  if (!S_ISREG(left.st_mode) || !S_ISREG(right.st_mode) || left.st_size != right.st_size) return false;
  return SameBytes(first, second);
}

}  // namespace zel
