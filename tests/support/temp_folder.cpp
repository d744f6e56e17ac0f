/*
 * Makes a uniquely named folder with mkdtemp, turns relative names into paths inside it, and reads
 * and writes files there as raw bytes; the destructor deletes the whole tree, ignoring errors.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/text/wide_text.h"

namespace zel {

TempFolder::TempFolder(const std::filesystem::path& under) {
  std::string pattern = (under / "zel-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then names the new folder.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::wstring TempFolder::Path(std::string_view relative) const {
  if (relative.empty()) return Utf8ToWide(root_.string() + "/");
  return Utf8ToWide((root_ / relative).string());
}

std::wstring TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  auto target = root_ / relative;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return Utf8ToWide(target.string());
}

std::string TempFolder::Read(std::string_view relative) const {
  std::ifstream file(root_ / relative, std::ios::binary);
  // A missing file reads as an empty string.
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace zel
