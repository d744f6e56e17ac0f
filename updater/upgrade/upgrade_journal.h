// The replacement journal "upgrade.txn": one line per file, "target|backup|update|done" with done "1" or
// "0", each ending in CR LF, UTF-8. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

struct UpgradeEntry {
  std::wstring target;  // the installed file
  std::wstring backup;  // where the installed file goes while it is replaced; empty for a file new with it
  std::wstring update;  // the verified new file
  std::uint32_t filesize = 0;
  std::wstring md5;  // expected digest of the update file
  bool done = false;

  bool operator==(const UpgradeEntry&) const = default;
};

std::string FormatJournal(const std::vector<UpgradeEntry>& entries);

// A line is split at its first three "|"; a line with fewer is skipped; done only for a fourth field that is
// exactly "1". Size and digest are not journaled: they read as 0 and empty.
std::vector<UpgradeEntry> ParseJournal(std::string_view text);

// A path that a journal line can carry: no "|", CR or LF in it.
bool IsJournalSafePath(std::wstring_view path);

}  // namespace zel
