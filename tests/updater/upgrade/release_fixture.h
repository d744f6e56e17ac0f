// Two releases of a small installation for replacement tests: the installed one in a program folder and the
// next one verified under its "Update/", with both file lists. One thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updater/filelist/file_info.h"

namespace zel {

struct ReleaseFile {
  std::string relative;                    // below the program folder, "/" separated
  std::optional<std::string> old_content;  // nothing: the file is new with the next release
  std::string new_content;
};

// Files of the installed release are "old <relative>", those of the next one "new <relative>".
std::vector<ReleaseFile> SampleRelease(const std::vector<std::string>& relatives,
                                       const std::vector<std::string>& added = {});

// The update list of `files` for `program_folder` (ending in "/").
FileMap MakeUpdateList(const std::string& program_folder, const std::vector<ReleaseFile>& files);

// Installs the old release, places the new one under "Update/" and writes "filelists.xml" (ID 1) and
// "Update/filelists.xml" (ID 2).
void StageRelease(const std::string& program_folder, const std::vector<ReleaseFile>& files);

extern const char kOldFileList[];
extern const char kNewFileList[];

// Lowercase hexadecimal MD5 of `bytes`, as file lists carry it.
std::wstring Md5Hex(std::string_view bytes);

// Whole content of a file, or nothing when it does not exist.
std::optional<std::string> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace zel
