// What a replacement takes from "Update/", looked at while the client still runs: the server's list that the
// download chose the files by, and those files as the download left them. Another program may change "Update/"
// while the confirmation page waits; a release that can no longer be installed as downloaded must not cost a
// stopped client. Any thread.
#pragma once

#include <string>

#include "updater/common/status.h"
#include "updater/filelist/file_info.h"

namespace zel {

// Ok when "Update/filelists.xml" in `root` (ending in "/") still has the digest `listMd5` that it had when the
// download read it; otherwise why not (another list in its place, or none that can be read).
Status CheckStagedList(const std::wstring& root, const std::wstring& listMd5);

// Ok when each file of `updates` waits in "Update/" below `root` as a plain file of its listed size; otherwise the
// first one, in path order, that does not, and why. The digests are checked where each file is set in place.
Status CheckStagedFiles(const FileMap& updates, const std::wstring& root);

}  // namespace zel
