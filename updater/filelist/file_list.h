// Reading "filelists.xml": the list's identifier and its "file" entries. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/xml_document.h"
#include "updater/common/status.h"
#include "updater/filelist/file_info.h"

namespace zel {

// Far above any real list (a few hundred bytes an entry); a larger list is refused before it is read whole.
inline constexpr std::uint64_t kMaxFileListBytes = 16 << 20;
// Far above any real installation; bounds the memory that a list of tiny entries takes.
inline constexpr std::size_t kMaxFileListEntries = 100000;

// The "ID" attribute of the top-level "filelist" (plain or ".yt" file, read as LoadConfigDocument reads it, at most
// kMaxFileListBytes), or why there is none: the file cannot be read or parsed, has no "filelist" or that no "ID"
// (kCorrupt).
StatusOr<std::wstring> ReadFileListId(const std::wstring& path);

// A list's identifier as the number it is: decimal digits only, up to 18446744073709551615; nothing for any other
// text.
std::optional<std::uint64_t> ReadListIdentifier(std::wstring_view text);

// A size in a list, in bytes: decimal digits up to 18446744073709551615, or an empty text (a missing attribute)
// for 0; nothing for any other text.
std::optional<std::uint64_t> ReadListSize(std::wstring_view text);

// A list's integer as the C run time's wide atoi reads it: leading blanks and a sign, digits up to the
// first other character, 0 without digits, clamped to the 32-bit range.
std::int32_t ReadListInteger(std::wstring_view text);

// The attributes of the document's current "file" element; "\" in localpath and remotepath becomes "/". A size
// that is not a number (ReadListSize) reads as 0.
FileInfo ReadFileInfo(const XmlDocument& document);

// Why the document's current "file" element cannot be an entry of a server's list, whose sizes bound the
// download and whose digest decides what is installed: a size that is not a number, or an MD5 that is not 32
// hexadecimal digits. Ok otherwise.
Status CheckServerEntryValues(const XmlDocument& document);

// Program folder without its trailing separator + localpath + name (InstalledPath).
std::wstring FileListKey(const std::wstring& program_folder, const FileInfo& info);

}  // namespace zel
