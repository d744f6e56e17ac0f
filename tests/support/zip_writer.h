// Writes zip archives for tests and benchmarks, entry by entry and in pieces, so large entries never sit
// in memory. One thread per writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class ZipWriter {
 public:
  // Throws std::runtime_error when the archive cannot be created.
  explicit ZipWriter(const std::string& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts an entry; a name ending in "/" is a folder. Level 0 stores, 1 to 9 deflate. A `unix_mode` other
  // than 0 is stored as the entry's permission bits, as zip tools on Unix store them; a mode with a file type
  // keeps it (0120777 is a link, whose content is its target).
  void BeginEntry(const std::string& name, int level = 6, unsigned unix_mode = 0);
  void Write(std::string_view bytes);
  // Ends the open entry and the archive; the destructor does it when not called.
  void Close();

 private:
  void EndEntry();

  void* zip_ = nullptr;
  bool entry_open_ = false;
};

struct ZipEntry {
  std::string name;
  std::string content;
  unsigned unix_mode = 0;
};

// An archive of small entries in the given order.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// A zip64 archive of one stored entry of `size` zero bytes, which stay a hole in the archive: an entry of
// several gigabytes costs no disk. Its records point to the zip64 ones. Throws std::runtime_error when the
// archive cannot be written.
void WriteSparseZerosZip(const std::string& path, const std::string& name, std::uint64_t size);

}  // namespace zel
