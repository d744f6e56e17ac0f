// Feeds each input as a file list "filelists.xml" from the update server: its identifier, its entries with the
// checks that refuse a list naming a file that may not be installed, the correction of the entries against the
// files on disk and the check that keeps every entry inside the program folder.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_folder.h"
#include "updater/download/downloader.h"
#include "updater/filelist/file_list.h"
#include "updater/layout/installation_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = zel::FuzzProgramFolder();
  static zel::Downloader downloader;
  auto list = folder / "filelists.xml";
  zel::WriteFuzzFile(list, data, size);

  zel::StatusOr<std::wstring> id = zel::ReadFileListId(list.wstring());
  if (id.ok()) zel::ReadListIdentifier(*id);
  zel::StatusOr<zel::FileMap> map = downloader.parseFileList(list.wstring(), zel::Downloader::ListSource::kServer);
  if (map.ok()) {
    for (const auto& [key, info] : *map) zel::StaysInsideProgramFolder(info.localpath, info.name);
    static_cast<void>(downloader.correctLocalFileList(*map, zel::FileMap(*map)));
  }
  return 0;
}
