/*
 * Implements the platform's FileSystem on Linux with POSIX calls and std::filesystem, converting
 * each wide path to UTF-8 on the way in. Moves and content replacements fsync a file before it
 * takes a new name, and then the folders whose entries changed. Where a link planted at a path
 * must not be followed, names are opened with O_NOFOLLOW, with O_EXCL, or one folder at a time
 * through descriptors. Files() hands out the test override when one is set, and otherwise a single
 * static PosixFileSystem.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "platform/fs/file_copy.h"
#include "platform/fs/file_replace.h"
#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

namespace fs = std::filesystem;

fs::path ToPath(const std::wstring& path) { return fs::path(WideToUtf8(path)); }

// Returns true only when there is no error; otherwise it copies the error into errno and returns
// false, so a caller can return its result directly after a failed call.
bool SetErrno(const std::error_code& error) {
  if (!error) return true;
  errno = error.value();
  return false;
}

bool SyncPath(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  // close may overwrite errno, so fsync's error is kept for the caller.
  int saved = errno;
  ::close(fd);
  errno = saved;
  return synced;
}

bool SyncParentFolder(const fs::path& path) {
  fs::path parent = path.parent_path();
  // A bare name such as "a.txt" has an empty parent, which stands for the current directory.
  return SyncPath(parent.empty() ? fs::path(".") : parent);
}

// Puts the data of a file about to take a new name on disk, so that after a power loss the name never shows a
// file whose data was lost. A file that cannot be opened for reading moves as it is: a move needs no read
// access, and this process did not write that file.
bool SyncBeforeRename(const fs::path& path) {
  // O_NONBLOCK keeps a FIFO at the name from holding the open; a link fails to open under
  // O_NOFOLLOW and is therefore moved without a sync.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  bool synced = ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  errno = saved;
  return synced;
}

// The update program moves files, never a folder: a folder where a file was expected stays where it is, with
// everything in it.
bool RefuseFolder(const fs::path& path) {
  struct stat info {};
  // lstat is used, so a link to a folder is not refused; a name that cannot be looked at is left
  // for the move itself to report.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  errno = EISDIR;
  return true;
}

class PosixFileSystem final : public FileSystem {
 public:
  bool Exists(const std::wstring& path) override {
    struct stat info {};
    return ::stat(WideToUtf8(path).c_str(), &info) == 0;
  }

  bool IsFolder(const std::wstring& path) override {
    struct stat info {};
    return ::stat(WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  bool CreateFolders(const std::wstring& path) override {
    std::error_code error;
    fs::create_directories(ToPath(path), error);
    if (error) return SetErrno(error);
    // create_directories can report no error when the path already exists, so the result is
    // checked to be a folder; stat follows links, so a link to a folder passes.
    if (IsFolder(path)) return true;
    errno = ENOTDIR;
    return false;
  }

  bool CopyFile(const std::wstring& source, const std::wstring& destination) override {
    return CopyFileWhole(WideToUtf8(source), WideToUtf8(destination));
  }

  bool MoveFile(const std::wstring& source, const std::wstring& destination) override {
    fs::path from = ToPath(source);
    fs::path to = ToPath(destination);
    if (RefuseFolder(from) || !SyncBeforeRename(from)) return false;
    // Both folders are synced: the destination's for its new entry and the source's for the
    // removed one.
    if (::rename(from.c_str(), to.c_str()) == 0) return SyncParentFolder(to) && SyncParentFolder(from);
    // Across file systems the name shows the old file until the whole copy is on disk, and the source goes
    // only then: an interruption leaves at most a file at both names.
    if (errno != EXDEV || !CopyFileWhole(from.string(), to.string())) return false;
    return ::unlink(from.c_str()) == 0 && SyncParentFolder(from);
  }

  bool RenameFile(const std::wstring& source, const std::wstring& destination) override {
    if (RefuseFolder(ToPath(source))) return false;
    // A plain rename, without the syncs that MoveFile does; only a rename across file systems
    // falls back to MoveFile's copy.
    if (::rename(WideToUtf8(source).c_str(), WideToUtf8(destination).c_str()) == 0) return true;
    return errno == EXDEV && MoveFile(source, destination);
  }

  bool DeleteFile(const std::wstring& path) override { return ::unlink(WideToUtf8(path).c_str()) == 0; }

  bool DeleteFolder(const std::wstring& path) override { return ::rmdir(WideToUtf8(path).c_str()) == 0; }

  bool ListFolder(const std::wstring& path, std::vector<std::wstring>& names) override {
    std::error_code error;
    fs::directory_iterator it(ToPath(path), error);
    if (error) return SetErrno(error);
    // Cleared only once the folder has opened, so a failed open leaves names untouched; an error
    // partway through leaves the names read so far.
    names.clear();
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) return SetErrno(error);
      names.push_back(Utf8ToWide(it->path().filename().string()));
    }
    return true;
  }
};

// Set by SetFileSystemForTesting; the release store and acquire load make the object's setup
// visible to any thread that reads the pointer.
std::atomic<FileSystem*> g_override{nullptr};

}  // namespace

bool FileSystem::ReplaceFileContent(const std::wstring& path, std::string_view bytes) {
  fs::path target = ToPath(path);
  fs::path temporary = ToPath(path + L".tmp");
  // A link left at the temporary name is removed, never written through.
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return false;
  // O_EXCL fails with EEXIST if anything takes the name between the unlink and this open.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Once CommitTemporaryFile succeeds, the target's folder is synced so that its entry reaches
  // disk.
  return CommitTemporaryFile(fd, temporary, target, bytes) && SyncParentFolder(target);
}

bool FileSystem::CreateFoldersBelow(const std::wstring& base, const std::wstring& path,
                                    std::vector<std::wstring>* created) {
  std::string folder = WideToUtf8(base);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string target = WideToUtf8(path);
  // The path must be base itself or lie below it: "/data" accepts "/data/a" but not "/database",
  // and a base of "/" accepts any absolute path.
  if (target.size() < folder.size() || target.compare(0, folder.size(), folder) != 0 ||
      (target.size() > folder.size() && target[folder.size()] != '/' && folder != "/")) {
    errno = EINVAL;
    return false;
  }
  // Each part is opened relative to the folder already open, so no part is ever looked up again by
  // its full name.
  int current = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) return false;
  std::string_view rest = std::string_view(target).substr(folder.size());
  bool made = true;
  while (made && !rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    // The last part has no slash after it; rest becomes empty and the loop ends after this part.
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    // Repeated or trailing slashes give empty parts, which are skipped.
    if (part.empty()) continue;
    if (part == "." || part == "..") {
      errno = EINVAL;
      made = false;
      break;
    }
    if (folder != "/") folder += '/';
    folder += part;
    // With O_NOFOLLOW, a link at a part makes the open fail instead of leading elsewhere.
    int next = ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT) {
      const bool fresh = ::mkdirat(current, part.c_str(), 0777) == 0;
      // EEXIST means something else made the folder meanwhile; it is opened but not listed as
      // created.
      if (fresh || errno == EEXIST) {
        if (fresh && created) created->push_back(Utf8ToWide(folder));
        next = ::openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      }
    }
    // On failure current becomes -1, which ends the loop and skips the final close.
    made = next >= 0;
    int saved = errno;
    ::close(current);
    errno = saved;
    current = next;
  }
  if (current >= 0) {
    int saved = errno;
    ::close(current);
    errno = saved;
  }
  return made;
}

bool FileSystem::IsLink(const std::wstring& path) {
  struct stat info {};
  return ::lstat(WideToUtf8(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool FileSystem::NameTaken(const std::wstring& path) {
  struct stat info {};
  return ::lstat(WideToUtf8(path).c_str(), &info) == 0;
}

bool FileSystem::RenameFile(const std::wstring& source, const std::wstring& destination) {
  // The base RenameFile is a full move; PosixFileSystem overrides it with a plain rename first.
  return MoveFile(source, destination);
}

bool FileSystem::FlushFile(const std::wstring& path) { return SyncPath(ToPath(path)); }

bool FileSystem::FlushFolder(const std::wstring& path) { return SyncPath(ToPath(path)); }

bool FileSystem::OverwriteFileBytes(const std::wstring& path, std::uint64_t offset, std::string_view bytes) {
  int fd = ::open(ToPath(path).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool written = ::fstat(fd, &info) == 0;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // offset is checked first so that size - offset cannot wrap; a 10-byte file takes 2 bytes at
  // offset 8 but not 3, so the file never grows.
  if (written && (offset > size || bytes.size() > size - offset)) {
    errno = EINVAL;
    written = false;
  }
  while (written && !bytes.empty()) {
    ssize_t count = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    // Interrupted before writing anything; write again.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0) errno = EIO;
      written = false;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(count));
    offset += static_cast<std::uint64_t>(count);
  }
  int saved = errno;
  // A failed close counts only when writing had succeeded; otherwise the earlier errno is kept.
  if (::close(fd) != 0 && written) {
    written = false;
    saved = errno;
  }
  errno = saved;
  return written;
}

FileSystem& RealFileSystem() {
  // Built on first use; C++ makes this one-time construction thread-safe.
  static PosixFileSystem real;
  return real;
}

FileSystem& Files() {
  FileSystem* files = g_override.load(std::memory_order_acquire);
  return files ? *files : RealFileSystem();
}

void SetFileSystemForTesting(FileSystem* files) { g_override.store(files, std::memory_order_release); }

}  // namespace zel
