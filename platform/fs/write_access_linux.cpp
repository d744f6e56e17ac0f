#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/write_access.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool CanChange(const std::string& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

bool CanChangeFolder(const std::wstring& folder) { return CanChange(WideToUtf8(folder)); }

bool CanTakeFileOut(const std::wstring& path) {
  const std::string file = WideToUtf8(path);
  const std::string folder = FolderOf(file);
  if (!CanChange(folder)) return false;
  struct stat folder_info {};
  struct stat file_info {};
  if (::stat(folder.c_str(), &folder_info) != 0 || ::lstat(file.c_str(), &file_info) != 0) return false;
  const uid_t self = ::geteuid();
  // In a folder with the sticky bit (as /tmp) only the owner of a file or of the folder may take the file out;
  // the superuser may anyway.
  if ((folder_info.st_mode & S_ISVTX) != 0 && self != 0 && file_info.st_uid != self && folder_info.st_uid != self) {
    errno = EPERM;
    return false;
  }
  return true;
}

}  // namespace zel
