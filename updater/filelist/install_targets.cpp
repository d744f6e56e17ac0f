/*
 * Checks each entry of a server's file list before it may be installed. The name must be one plain
 * component, short enough for a ".zip" beside it. The localpath must normalise without a ".."
 * part. The target must fit a journal line and must not be the updater's own file, a folder or the
 * running program. Admit resolves the entry's folder through links and caches the result per
 * normalised localpath. It records each resolved target, so a second entry that reaches the same
 * file is refused.
 */
#include "updater/filelist/install_targets.h"

#include "platform/app/program_folder.h"
#include "platform/fs/file_system.h"
#include "platform/fs/resolved_path.h"
#include "platform/text/wide_text.h"
#include "updater/layout/installation_layout.h"

namespace zel {

namespace {

// One name of a folder: the archive beside the file, name + ".zip", must fit too.
constexpr std::size_t kMaxNameBytes = 255 - 4;

bool IsPlainName(std::wstring_view name) {
  // Refuses empty, "." and ".." and any name holding a "/" or "\" separator, so the name cannot
  // leave its folder.
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring_view::npos;
}

// Strips every trailing "/", but a path of just "/" stays as it is.
std::wstring WithoutTrailingSeparator(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

std::string Describe(const std::wstring& localpath, const std::wstring& name) {
  return "localpath=" + WideToUtf8(localpath) + " name=" + WideToUtf8(name);
}

}  // namespace

std::optional<std::wstring> NormalLocalPath(std::wstring_view localpath) {
  if (!localpath.starts_with(L'/') || !localpath.ends_with(L'/')) return std::nullopt;
  std::wstring normal = L"/";
  std::size_t start = 0;
  // For "/bin/./" the parts are "", "bin" and ".", and only "bin" is appended, giving "/bin/".
  while (start < localpath.size()) {
    std::size_t end = localpath.find(L'/', start);
    std::wstring_view part = localpath.substr(start, end - start);
    // Because localpath ends with "/", find always succeeds here and end is never npos. After the
    // last "/", start equals the size and the loop ends.
    start = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") return std::nullopt;
    normal.append(part).push_back(L'/');
  }
  return normal;
}

InstallTargets::InstallTargets(std::wstring program_folder)
    : program_folder_(std::move(program_folder)), running_program_(ResolvedPath(Utf8ToWide(ProgramPathBytes()))) {}

Status InstallTargets::Admit(FileInfo& info) {
  if (!IsPlainName(info.name)) return Status::Refused("name 不是单个文件名");
  const std::size_t name_bytes = WideToUtf8(info.name).size();
  if (name_bytes > kMaxNameBytes) {
    return Status::Refused("name 过长：" + std::to_string(name_bytes) + " 字节，上限 " + std::to_string(kMaxNameBytes) +
                           " 字节（加上 .zip 不超过 255 字节）");
  }
  std::optional<std::wstring> localpath = NormalLocalPath(info.localpath);
  if (!localpath) return Status::Refused("localpath 须以 \\ 开头和结尾");
  const std::wstring target = InstalledPath(program_folder_, *localpath, info.name);
  // The journal keeps a file's paths on one line, separated by "|".
  if (!IsJournalSafe(target)) {
    return Status::Refused("路径含有升级记录无法保存的字符（|、CR 或 LF）");
  }
  if (IsOwnFile(*localpath, info.name)) return Status::Refused("目标是升级程序自己的文件：" + WideToUtf8(target));
  if (Files().IsFolder(target)) return Status::Refused("目标是安装目录中的文件夹：" + WideToUtf8(target));
  // The folders are followed through their links, the file itself is not: replacing a link replaces the link.
  const std::wstring resolved = ResolvedFolder(*localpath) + L"/" + info.name;
  if (!running_program_.empty() && resolved == running_program_) {
    return Status::Refused("目标是正在运行的升级程序：" + WideToUtf8(target));
  }
  // try_emplace keeps the first entry's description, so a later entry with the same resolved
  // target finds it and is refused with it.
  auto [first, added] = targets_.try_emplace(resolved, Describe(info.localpath, info.name));
  if (!added) return Status::Refused("与条目 " + first->second + " 是同一个文件：" + WideToUtf8(resolved));
  info.localpath = std::move(*localpath);
  return {};
}

const std::wstring& InstallTargets::ResolvedFolder(const std::wstring& localpath) {
  auto found = resolved_folders_.find(localpath);
  if (found != resolved_folders_.end()) return found->second;
  const std::wstring folder = WithoutTrailingSeparator(program_folder_ + localpath.substr(1));
  std::wstring resolved = ResolvedPath(folder);
  return resolved_folders_.emplace(localpath, WithoutTrailingSeparator(resolved.empty() ? folder : resolved))
      .first->second;
}

}  // namespace zel
