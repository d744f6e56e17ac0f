/*
 * Makes one temporary folder per process, sets it as the program folder with a trailing slash, and
 * deletes it with its contents when the static is destroyed at exit. WriteFuzzFile puts each
 * input's bytes into files under it.
 */
#include "fuzz/fuzz_folder.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/app/program_folder.h"

namespace zel {

namespace {

struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the pattern's own buffer, so that buffer becomes the folder's
    // name; without a folder no target can run.
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    OverrideProgramFolder(path.wstring() + L"/");
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& FuzzProgramFolder() {
  // Created on the first call only; later calls return the same path.
  static ScratchFolder folder;
  return folder.path;
}

void WriteFuzzFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace zel
