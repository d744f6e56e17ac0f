// Reading a file that other local programs may have put in place: only a regular file is read, a link at its name is
// never followed, and opening never waits (a FIFO or a device at the name is refused, not opened). One thread per
// object.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zel {

class RegularFileReader {
 public:
  // Opens the file at `path`; ok() is false when it cannot, not_regular() or error() say why.
  explicit RegularFileReader(const std::wstring& path);
  ~RegularFileReader();
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  bool ok() const { return descriptor_ >= 0; }
  // Something other than a regular file or a folder stands at the name (a link, a FIFO, a device).
  bool not_regular() const { return not_regular_; }
  // errno of the failed open or read (ELOOP for a link, EISDIR for a folder).
  int error() const { return error_; }

  // Up to `size` bytes into `data`; 0 at the end of the file; nothing when the read fails (error()).
  std::optional<std::size_t> Read(void* data, std::size_t size);

 private:
  int descriptor_ = -1;
  bool not_regular_ = false;
  int error_ = 0;
};

}  // namespace zel
