/*
 * Turns the text of "filelists.xml" into values: the list's identifier from the top "filelist"
 * element, strict unsigned numbers for identifiers and sizes, atoi-like integers for restart and
 * type, and a FileInfo from the document's current "file" element. ReadFileInfo is lenient and
 * reads a malformed size as 0. So for a server's list, it is CheckServerEntryValues, run on the
 * same current element, that refuses such an entry.
 */
#include "updater/filelist/file_list.h"

#include <algorithm>
#include <cwctype>
#include <limits>

#include "platform/text/wide_text.h"
#include "updater/common/config_document.h"
#include "updater/filelist/file_md5.h"
#include "updater/layout/installation_layout.h"

namespace zel {

namespace {

std::wstring WithForwardSlashes(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}

}  // namespace

StatusOr<std::wstring> ReadFileListId(const std::wstring& path) {
  XmlDocument document;
  ZEL_RETURN_IF_ERROR(LoadConfigDocument(document, path, kMaxFileListBytes));
  if (!document.FindElem(L"filelist")) return Status::Corrupt("缺少filelist元素");
  std::wstring id = document.GetAttrib(L"ID");
  if (id.empty()) return Status::Corrupt("缺少ID属性");
  return id;
}

std::optional<std::uint64_t> ReadListIdentifier(std::wstring_view text) {
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - L'0');
    // The check comes before the multiplication, so the value never wraps. With value
    // 1844674407370955161, digit 5 gives exactly 18446744073709551615, while digit 6 fails.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint64_t> ReadListSize(std::wstring_view text) {
  // An absent size attribute is empty text and counts as 0, whereas an identifier needs at least
  // one digit.
  if (text.empty()) return 0;
  return ReadListIdentifier(text);
}

std::int32_t ReadListInteger(std::wstring_view text) {
  size_t i = 0;
  while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // Capping at the limit plus one stops overflow on long runs of digits and lets "-2147483648"
    // come out exact. A positive capped value is brought back to 2147483647 below.
    value = std::min(value * 10 + (text[i] - L'0'), kLimit + 1);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min(value, kLimit));
}

FileInfo ReadFileInfo(const XmlDocument& document) {
  FileInfo info;
  info.md5 = document.GetAttrib(L"MD5");
  info.name = document.GetAttrib(L"name");
  info.localpath = WithForwardSlashes(document.GetAttrib(L"localpath"));
  info.remotepath = WithForwardSlashes(document.GetAttrib(L"remotepath"));
  info.restart = ReadListInteger(document.GetAttrib(L"restart"));
  info.type = ReadListInteger(document.GetAttrib(L"type"));
  info.version = document.GetAttrib(L"version");
  info.zipsize = ReadListSize(document.GetAttrib(L"zipsize")).value_or(0);
  info.filesize = ReadListSize(document.GetAttrib(L"filesize")).value_or(0);
  return info;
}

Status CheckServerEntryValues(const XmlDocument& document) {
  for (const wchar_t* size : {L"zipsize", L"filesize"}) {
    std::wstring text = document.GetAttrib(size);
    // An empty size passes here, since ReadListSize reads it as 0.
    if (!ReadListSize(text)) return Status::Corrupt(WideToUtf8(size) + "不是数字：" + WideToUtf8(text));
  }
  std::wstring md5 = document.GetAttrib(L"MD5");
  if (!IsMd5Text(md5)) return Status::Corrupt("MD5不是32位十六进制数：" + WideToUtf8(md5));
  return {};
}

std::wstring FileListKey(const std::wstring& program_folder, const FileInfo& info) {
  return InstalledPath(program_folder, info.localpath, info.name);
}

}  // namespace zel
