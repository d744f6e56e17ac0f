/*
 * Puts each FileSystem call to the test's rule before doing anything. A zero from the rule passes
 * the call to RealFileSystem() with the same arguments; any other value fails it with that value
 * in errno, and the disk is never touched. The constructor installs the object as the file system
 * in use and the destructor removes it, so an instance is meant to live for the span of one test.
 */
#include "tests/platform/fs/fault_file_system.h"

#include <cerrno>

namespace zel {

// From here Files() answers with this object; copying is deleted, so no second instance can share
// or remove the registration.
FaultFileSystem::FaultFileSystem(Rule rule) : rule_(std::move(rule)) { SetFileSystemForTesting(this); }

FaultFileSystem::~FaultFileSystem() { SetFileSystemForTesting(nullptr); }

// For example, a rule returning ENOSPC for kReplace makes ReplaceFileContent return false with
// errno at ENOSPC.
bool FaultFileSystem::Allowed(Operation operation, const std::wstring& first, const std::wstring& second) {
  int error = rule_(operation, first, second);
  if (error == 0) return true;
  errno = error;
  return false;
}

bool FaultFileSystem::Exists(const std::wstring& path) {
  // && stops at a refusal, so the real file system is never called and errno keeps the rule's
  // value.
  return Allowed(Operation::kExists, path) && RealFileSystem().Exists(path);
}

bool FaultFileSystem::NameTaken(const std::wstring& path) {
  // Asked under kExists, so a rule refusing kExists also hides taken names.
  return Allowed(Operation::kExists, path) && RealFileSystem().NameTaken(path);
}

bool FaultFileSystem::IsFolder(const std::wstring& path) {
  return Allowed(Operation::kIsFolder, path) && RealFileSystem().IsFolder(path);
}

bool FaultFileSystem::CreateFolders(const std::wstring& path) {
  return Allowed(Operation::kCreateFolders, path) && RealFileSystem().CreateFolders(path);
}

bool FaultFileSystem::CreateFoldersBelow(const std::wstring& base, const std::wstring& path,
                                         std::vector<std::wstring>* created) {
  // Only `path` reaches the rule; `base` does not, so a rule cannot tell calls apart by their
  // base.
  return Allowed(Operation::kCreateFolders, path) && RealFileSystem().CreateFoldersBelow(base, path, created);
}

bool FaultFileSystem::CopyFile(const std::wstring& source, const std::wstring& destination) {
  return Allowed(Operation::kCopy, source, destination) && RealFileSystem().CopyFile(source, destination);
}

bool FaultFileSystem::MoveFile(const std::wstring& source, const std::wstring& destination) {
  // Move and rename both ask under kMove, source first and destination second.
  return Allowed(Operation::kMove, source, destination) && RealFileSystem().MoveFile(source, destination);
}

bool FaultFileSystem::RenameFile(const std::wstring& source, const std::wstring& destination) {
  return Allowed(Operation::kMove, source, destination) && RealFileSystem().RenameFile(source, destination);
}

bool FaultFileSystem::FlushFile(const std::wstring& path) {
  return Allowed(Operation::kFlush, path) && RealFileSystem().FlushFile(path);
}

bool FaultFileSystem::FlushFolder(const std::wstring& path) {
  // Folders are flushed under kFlush as files are, so one rule answer covers both.
  return Allowed(Operation::kFlush, path) && RealFileSystem().FlushFolder(path);
}

bool FaultFileSystem::DeleteFile(const std::wstring& path) {
  return Allowed(Operation::kDelete, path) && RealFileSystem().DeleteFile(path);
}

bool FaultFileSystem::DeleteFolder(const std::wstring& path) {
  return Allowed(Operation::kDeleteFolder, path) && RealFileSystem().DeleteFolder(path);
}

bool FaultFileSystem::ListFolder(const std::wstring& path, std::vector<std::wstring>& names) {
  // A refused listing leaves `names` as the caller passed it.
  return Allowed(Operation::kList, path) && RealFileSystem().ListFolder(path, names);
}

bool FaultFileSystem::ReplaceFileContent(const std::wstring& path, std::string_view bytes) {
  return Allowed(Operation::kReplace, path) && RealFileSystem().ReplaceFileContent(path, bytes);
}

bool FaultFileSystem::OverwriteFileBytes(const std::wstring& path, std::uint64_t offset, std::string_view bytes) {
  // The rule sees only the path, not `offset` or the bytes.
  return Allowed(Operation::kOverwrite, path) && RealFileSystem().OverwriteFileBytes(path, offset, bytes);
}

}  // namespace zel
