/*
 * Builds the two-release fixture that replacement tests work on. SampleRelease gives each file an
 * old and a new content. StageRelease installs the old release in the program folder, puts the new
 * one under "Update/" and writes both file lists. MakeUpdateList turns the same files into the
 * update list, keyed by full target path and carrying the new content's size and MD5. ReadFile and
 * WriteFile do binary whole-file I/O for all of them.
 */
#include "tests/updater/upgrade/release_fixture.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/wide_text.h"

namespace zel {

const char kOldFileList[] = "<filelist ID=\"1\"/>";
const char kNewFileList[] = "<filelist ID=\"2\"/>";

std::wstring Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // For MD5, EVP_Digest sets length to 16, so the loop below yields 32 lowercase hex digits, high
  // nibble first (byte 0xa3 gives "a3").
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::wstring hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += L"0123456789abcdef"[digest[i] >> 4];
    hex += L"0123456789abcdef"[digest[i] & 15];
  }
  return hex;
}

std::vector<ReleaseFile> SampleRelease(const std::vector<std::string>& relatives,
                                       const std::vector<std::string>& added) {
  std::vector<ReleaseFile> files;
  for (const auto& relative : relatives) files.push_back({relative, "old " + relative, "new " + relative});
  // With no old content, StageRelease writes these only under "Update/".
  for (const auto& relative : added) files.push_back({relative, std::nullopt, "new " + relative});
  return files;
}

FileMap MakeUpdateList(const std::string& program_folder, const std::vector<ReleaseFile>& files) {
  // Drops the trailing "/" because localpath starts with one: "/t/app/" and "bin/x.so" give the
  // key "/t/app/bin/x.so".
  const std::wstring root = Utf8ToWide(program_folder.substr(0, program_folder.size() - 1));
  FileMap updates;
  for (const auto& file : files) {
    std::filesystem::path relative(file.relative);
    FileInfo info;
    info.name = Utf8ToWide(relative.filename().string());
    // A top-level "a.txt" has an empty parent_path, so its localpath is just "/".
    info.localpath = Utf8ToWide("/" + relative.parent_path().string() + (relative.has_parent_path() ? "/" : ""));
    info.remotepath = info.localpath;
    info.filesize = file.new_content.size();
    info.zipsize = info.filesize;
    info.md5 = Md5Hex(file.new_content);
    updates[root + info.localpath + info.name] = info;
  }
  return updates;
}

void StageRelease(const std::string& program_folder, const std::vector<ReleaseFile>& files) {
  for (const auto& file : files) {
    // A new file is not installed, so the old release never holds one.
    if (file.old_content) WriteFile(program_folder + file.relative, *file.old_content);
    WriteFile(program_folder + "Update/" + file.relative, file.new_content);
  }
  WriteFile(program_folder + "filelists.xml", kOldFileList);
  WriteFile(program_folder + "Update/filelists.xml", kNewFileList);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing file gives nullopt.
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
}

}  // namespace zel
