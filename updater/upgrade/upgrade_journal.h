// The replacement journal "upgrade.txn": one line per file, "target|backup|update|done" with done "1" or
// "0", each ending in CR LF, UTF-8. Plain values; any thread.
#pragma once

#include <cstddef>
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

// A journal lists every file of a list of at most kMaxFileListEntries entries and the list itself; one this long
// or this large was not written by the update program, and reading it would only fill the memory.
inline constexpr std::size_t kMaxJournalEntries = 100001;
inline constexpr std::uint64_t kMaxJournalBytes = 64 << 20;

std::string FormatJournal(const std::vector<UpgradeEntry>& entries);

// One line, without its LF (a CR before it is dropped): split at its first three "|"; false for a line with
// fewer; done only for a fourth field that is exactly "1". Size and digest are not journaled: they read as 0
// and empty.
bool ParseJournalLine(std::string_view line, UpgradeEntry& entry);

// Every line of `text` as ParseJournalLine reads it; lines it refuses are skipped.
std::vector<UpgradeEntry> ParseJournal(std::string_view text);

// A path that a journal line can carry: no "|", CR or LF in it.
bool IsJournalSafePath(std::wstring_view path);

}  // namespace zel
