#include "tests/support/zip_writer.h"

#include <zip.h>

#include <stdexcept>

namespace zel {

ZipWriter::ZipWriter(const std::string& path) : zip_(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {
  if (!zip_) throw std::runtime_error("cannot create " + path);
}

ZipWriter::~ZipWriter() { Close(); }

void ZipWriter::BeginEntry(const std::string& name, int level, unsigned unix_mode) {
  EndEntry();
  zip_fileinfo info{};
  int method = level == 0 ? 0 : Z_DEFLATED;
  // "Version made by": host 3 (Unix) carries the mode in the high half of the external attributes.
  constexpr unsigned kMadeOnUnix = 3 << 8 | 20;
  constexpr unsigned kRegularFile = 0100000;
  uLong made_by = 0;
  if (unix_mode != 0) {
    made_by = kMadeOnUnix;
    info.external_fa = static_cast<uLong>(kRegularFile | unix_mode) << 16;
  }
  if (zipOpenNewFileInZip4_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0, -MAX_WBITS,
                              DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, made_by, 0, 1) != ZIP_OK) {
    throw std::runtime_error("cannot add " + name);
  }
  entry_open_ = true;
}

void ZipWriter::Write(std::string_view bytes) {
  if (zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) {
    throw std::runtime_error("cannot write a zip entry");
  }
}

void ZipWriter::Close() {
  if (!zip_) return;
  EndEntry();
  zipClose(zip_, nullptr);
  zip_ = nullptr;
}

void ZipWriter::EndEntry() {
  if (!entry_open_) return;
  zipCloseFileInZip(zip_);
  entry_open_ = false;
}

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  ZipWriter writer(path);
  for (const auto& entry : entries) {
    writer.BeginEntry(entry.name, 6, entry.unix_mode);
    writer.Write(entry.content);
  }
  writer.Close();
}

}  // namespace zel
