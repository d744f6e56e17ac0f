#include <sys/stat.h>

#include "platform/fs/file_mode.h"
#include "platform/text/wide_text.h"

namespace zel {

bool CopyFileMode(const std::wstring& from, const std::wstring& to) {
  struct stat info {};
  if (::stat(WideToUtf8(from).c_str(), &info) != 0) return false;
  return ::chmod(WideToUtf8(to).c_str(), info.st_mode & 07777) == 0;
}

}  // namespace zel
