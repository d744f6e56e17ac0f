// The replacement journal "upgrade.txn": one line per file, "target|backup|update|done" with done "1" or "0",
// each ending in CR LF, UTF-8; written whole before the first file is touched, each done flag then rewritten in
// place, read back by the rollback of an interrupted run. The text functions are the journal's one writer and
// reader, plain values for any thread; an UpgradeJournal belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lock/locked_file.h"
#include "updater/common/status.h"

namespace zel {

// One line of the journal: what a rollback needs to know of a file. A file's size and expected digest are the
// replacing run's alone and never journaled.
struct JournalLine {
  std::wstring target;  // the installed file
  std::wstring backup;  // where the installed file goes while it is replaced; empty for a file new with it
  std::wstring update;  // the verified new file
  bool done = false;    // the new file took its place

  bool operator==(const JournalLine&) const = default;
};

// A journal lists every file of a list of at most kMaxFileListEntries entries and the list itself; one this long
// or this large was not written by the update program, and reading it would only fill the memory.
inline constexpr std::size_t kMaxJournalLines = 100001;
inline constexpr std::uint64_t kMaxJournalBytes = 64 << 20;

// The journal's text for `lines`. Each line's done flag is its third byte from its end.
std::string FormatJournal(const std::vector<JournalLine>& lines);

// The lines of a journal's text. A line ends at LF (a CR before it is dropped) and is split at its first three
// "|"; a line with fewer is skipped; done only for a fourth field that is exactly "1". More than kMaxJournalLines
// lines are a failure (kTooLarge).
StatusOr<std::vector<JournalLine>> ParseJournal(std::string_view text);

// The journal file of one replacement, or of the recovery of an interrupted one, with its lines.
class UpgradeJournal {
 public:
  explicit UpgradeJournal(std::wstring path) : path_(std::move(path)) {}

  const std::wstring& path() const { return path_; }
  bool exists() const;
  const std::vector<JournalLine>& lines() const { return lines_; }

  // Replaces the journal by `lines`, written whole and on disk when it returns: a replacement without its
  // journal on disk could never be put back. The journal is then locked for this object until release(), so that
  // no other run takes it for the journal of an interrupted one; fails when another run locked it first.
  Status write(std::vector<JournalLine> lines);
  // After write(): marks the line done, its one flag rewritten in place, or the whole journal again where that
  // fails. It need not wait for the disk, nor succeed: the rollback reads what was replaced from the files
  // themselves.
  void markDone(std::size_t index);
  // Locks the journal and replaces the lines by its own; none when there is no journal. A journal that another
  // run holds (it is replacing files), that cannot be opened or read, that is larger than kMaxJournalBytes or has
  // more than kMaxJournalLines lines is a failure, with no lines. A line whose paths do not all lead below `root`
  // (ending in "/") is skipped with a record and counted.
  Status load(const std::wstring& root);
  // Lines that load() skipped: the files they name are not put back.
  std::size_t skippedLines() const { return skipped_lines_; }
  // Lets go of the journal's lock: this run acts on it no more (it is deleted, or stays for another run's start
  // to finish).
  void release() { lock_.Release(); }

 private:
  Status writeWhole();

  std::wstring path_;
  std::vector<JournalLine> lines_;
  // Where each line's done flag stands in the file.
  std::vector<std::uint64_t> flag_offsets_;
  std::size_t skipped_lines_ = 0;
  LockedFile lock_;
};

}  // namespace zel
