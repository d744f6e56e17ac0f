// The replacement journal "upgrade.txn": one line per file, "target|backup|update|done" with done "1" or
// "0", each ending in CR LF, UTF-8; written whole before the first file is touched, each done flag then
// rewritten in place, read back by the rollback of an interrupted run. The text functions are plain values for
// any thread; an UpgradeJournal belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lock/locked_file.h"
#include "updater/common/status.h"

namespace zel {

class FileMover;

struct UpgradeEntry {
  std::wstring target;  // the installed file
  std::wstring backup;  // where the installed file goes while it is replaced; empty for a file new with it
  std::wstring update;  // the verified new file
  std::uint64_t filesize = 0;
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

// The journal file of one replacement, or of the recovery of an interrupted one, with its entries.
class UpgradeJournal {
 public:
  explicit UpgradeJournal(std::wstring path) : path_(std::move(path)) {}

  const std::wstring& path() const { return path_; }
  bool exists() const;
  std::size_t size() const { return lines_.size(); }
  const UpgradeEntry& entry(std::size_t index) const { return lines_[index].entry; }

  // Replaces the journal by `entries`, written whole and on disk when it returns: a replacement without its
  // journal on disk could never be put back. The journal is then locked for this object until remove(), so that
  // no other run takes it for the journal of an interrupted one; fails when another run locked it first.
  Status write(std::vector<UpgradeEntry> entries);
  // After write(): marks the entry done, its one flag rewritten in place, or the whole journal again where that
  // fails. It need not wait for the disk, nor succeed: the rollback reads what was replaced from the files
  // themselves.
  void markDone(std::size_t index);
  // Locks the journal and replaces the entries by its lines; none when there is no journal. A journal that
  // another run holds (it is replacing files), that cannot be opened or read, that is larger than
  // kMaxJournalBytes or has more than kMaxJournalEntries lines is a failure, with no entries. A line whose paths
  // do not all lead below `root` (resolved, ending in "/") is skipped with a record and counted.
  Status load(const std::wstring& root);
  // Lines that load() skipped: the files they name are not put back.
  std::size_t skippedLines() const { return skipped_lines_; }
  // Deletes the journal, when there is one, through the mover's retries, and then lets go of its lock.
  Status remove(FileMover& mover);
  // Lets go of the journal's lock: this run acts on it no more, and another run's start may finish it.
  void release() { lock_.Release(); }

 private:
  struct Line {
    UpgradeEntry entry;
    // Where its done flag stands in the file.
    std::uint64_t flag_offset = 0;
  };

  Status writeWhole();

  std::wstring path_;
  std::vector<Line> lines_;
  std::size_t skipped_lines_ = 0;
  LockedFile lock_;
};

}  // namespace zel
