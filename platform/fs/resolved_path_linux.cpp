/*
 * Makes the path absolute against the current directory, follows links in its existing leading
 * part with weakly_canonical, then normalizes it lexically; any error gives an empty string.
 */
#include <filesystem>

#include "platform/fs/resolved_path.h"
#include "platform/text/wide_text.h"

namespace zel {

std::wstring ResolvedPath(const std::wstring& path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(WideToUtf8(path), error);
  if (error) return {};
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) return {};
  return Utf8ToWide(resolved.lexically_normal().string());
}

}  // namespace zel
