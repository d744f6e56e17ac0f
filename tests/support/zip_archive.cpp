/*
 * Builds a zip archive from in-memory entries. It writes the archive to a file in a throwaway temp
 * folder through minizip, then reads that file back as bytes.
 */
#include "tests/support/zip_archive.h"

#include <zip.h>

#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace zel {

std::string MakeZipArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  TempFolder folder;
  std::string path = (folder.path() / "archive.zip").string();
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("zipOpen64 failed");
  // Each entry gets an empty zip_fileinfo, so its date and attributes are zero. It is deflated at
  // the default level, written in one call and then closed.
  for (const auto& [name, bytes] : entries) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      // The handle is closed before throwing, so the exception does not leave an open minizip
      // archive behind.
      zipClose(zip, nullptr);
      throw std::runtime_error("zip entry failed: " + name);
    }
  }
  zipClose(zip, nullptr);
  // The file is read only after zipClose, because minizip writes the central directory on close.
  return folder.Read("archive.zip");
}

}  // namespace zel
