// Whether this user can replace every file of an update list, asked before the client is stopped: a file that
// cannot be replaced must not cost a stopped client, retries and a rollback. Any thread.
#pragma once

#include <string>

#include "updater/common/status.h"
#include "updater/filelist/file_info.h"

namespace zel {

// Ok when the folder of each file of `updates` (or the nearest one that exists, in which the replacement makes
// the rest) and the program folder `root` (ending in "/"), which takes the new file list, can be written, and
// each file that exists can be taken out of its folder. Otherwise the first path, in path order, that cannot,
// with the system's cause.
Status CheckTargetsReplaceable(const FileMap& updates, const std::wstring& root);

}  // namespace zel
