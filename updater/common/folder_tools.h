// Small path and folder helpers of the update program. Any thread.
#pragma once

#include <string>

#include "updater/common/status.h"

namespace zel {

// Deletes everything inside `folder` (files, links, sub-folders with their content) and keeps the folder;
// links are removed, never followed. It goes on past a failure; the first one is the result.
Status EmptyFolder(const std::wstring& folder);

// Deletes the files and links inside `folder` and its sub-folders, removing the sub-folders too when
// `remove_subfolders`; links are never followed. It goes on past a failure; the result is the first one, or why
// the folder could not be listed.
Status DeleteFolderContent(const std::wstring& folder, bool remove_subfolders);

// Makes sure that `folder`, one of the program's own folders directly in the program folder, is a real folder: a
// link in its place is removed (what it points at is left alone) and a folder made instead; anything else in its
// place is refused (ENOTDIR), never removed. True when a link was taken away, which the caller records once its
// log can take the record.
StatusOr<bool> EnsureOwnFolder(const std::wstring& folder);

// `path` ending in "/"; an empty path stays empty.
std::wstring WithTrailingSlash(std::wstring path);

// The part of `path` before its last separator ("" when it has none).
std::wstring ParentFolder(const std::wstring& path);

}  // namespace zel
