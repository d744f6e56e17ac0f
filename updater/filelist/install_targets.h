// Which files a server's file list may have installed: each entry names one plain file inside the program folder
// that is none of the update program's own, fits a journal line and an archive name, and no two entries name the
// same file. Checked where the list is read, so that neither the download nor the replacement meets an entry that
// it would have to refuse half-way. One object per list read; one thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "updater/common/status.h"
#include "updater/filelist/file_info.h"

namespace zel {

// `localpath` ("/" as separator, as ReadFileInfo gives it) without empty and "." parts: "/bin/./" and "/bin//"
// become "/bin/". Nothing when it does not start and end with "/" or holds a ".." part.
std::optional<std::wstring> NormalLocalPath(std::wstring_view localpath);

class InstallTargets {
 public:
  // `program_folder` ends in "/".
  explicit InstallTargets(std::wstring program_folder);

  // Admits the entry, its localpath normalised, when it may be installed beside the entries admitted before;
  // otherwise says why not and leaves it unchanged. The entry stays inside the program folder
  // (StaysInsideProgramFolder).
  Status Admit(FileInfo& info);

 private:
  // The folder that `localpath` (normalised) leads to, links followed, without a trailing "/".
  const std::wstring& ResolvedFolder(const std::wstring& localpath);

  std::wstring program_folder_;
  std::wstring running_program_;
  std::unordered_map<std::wstring, std::wstring> resolved_folders_;
  // Resolved target to the entry that named it first, as the records show it.
  std::unordered_map<std::wstring, std::string> targets_;
};

}  // namespace zel
