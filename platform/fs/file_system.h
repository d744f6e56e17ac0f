// File and folder operations of the update program, behind an interface so that tests can make
// chosen paths fail (tests run as root, where permissions never refuse anything). Any thread.
// Every operation returns false on failure and leaves the reason in errno for the caller's log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool Exists(const std::wstring& path) = 0;
  virtual bool IsFolder(const std::wstring& path) = 0;
  // Creates the folder and every missing parent; true when it exists afterwards.
  virtual bool CreateFolders(const std::wstring& path) = 0;
  // Creates `path` and every missing folder between it and `base`, an existing folder that `path` starts with,
  // never following a link below `base`: a link, or anything but a folder, where a folder should be fails
  // (ENOTDIR), and so does a "." or ".." part (EINVAL). `created`, when given, receives each folder
  // made, the outer ones first.
  virtual bool CreateFoldersBelow(const std::wstring& base, const std::wstring& path,
                                  std::vector<std::wstring>* created);
  // Something has the name: a link counts as itself, also one that leads nowhere.
  virtual bool NameTaken(const std::wstring& path);
  // The path itself is a symbolic link (not followed).
  virtual bool IsLink(const std::wstring& path);
  // Overwrites an existing destination, which shows the whole copy or what stood there; the copy is on disk when
  // it returns. A link is copied as the link it is, never read through.
  virtual bool CopyFile(const std::wstring& source, const std::wstring& destination) = 0;
  // Replaces an existing destination; the data and the new name are on disk when it returns (across file
  // systems a whole copy as CopyFile makes it, then the source deleted: cut short, it leaves the file at both
  // names, or only at the source). Needs no read access to the file it moves within one file system. A folder is
  // never moved (EISDIR); a link is moved itself.
  virtual bool MoveFile(const std::wstring& source, const std::wstring& destination) = 0;
  // Replaces an existing destination without waiting for the disk: the data and the new name reach it at the
  // latest with FlushFile of the file and FlushFolder of both folders, so that a run of moves waits once. Across
  // file systems, and by default, it moves as MoveFile does.
  virtual bool RenameFile(const std::wstring& source, const std::wstring& destination);
  // Returns once the file's data, or the folder's entries, are on disk. Only this file's or folder's: what other
  // programs wrote to the same file system never makes it wait.
  virtual bool FlushFile(const std::wstring& path);
  virtual bool FlushFolder(const std::wstring& path);
  virtual bool DeleteFile(const std::wstring& path) = 0;
  // Removes an empty folder.
  virtual bool DeleteFolder(const std::wstring& path) = 0;
  // Names (not paths) of the entries of a folder, without "." and "..".
  virtual bool ListFolder(const std::wstring& path, std::vector<std::wstring>& names) = 0;
  // Replaces the whole content in one step: written beside it as path + ".tmp", flushed, renamed over it and
  // the folder flushed, so that a crash leaves either the old or the new content, never a mix.
  virtual bool ReplaceFileContent(const std::wstring& path, std::string_view bytes);
  // Writes `bytes` over the existing file's content at `offset`, in place, without waiting for the disk; the file
  // keeps its size. A single byte is never torn: after a crash it is either the old or the new one.
  virtual bool OverwriteFileBytes(const std::wstring& path, std::uint64_t offset, std::string_view bytes);
};

// The process's file system: the real one unless a test put another in place.
FileSystem& Files();

// Tests put a fake in place; null restores the real file system. Not for concurrent use with Files().
void SetFileSystemForTesting(FileSystem* files);

// The real file system, for fakes that pass most calls through.
FileSystem& RealFileSystem();

}  // namespace zel
