// Replaces the installed files, and last the file list, by the verified ones under "Update/": the replaced
// files first go to "Backup/" (all of them on disk before anything takes their names), and the journal
// "upgrade.txn" records every file with a done flag, on disk before the first file is touched and marked after
// each new file took its place, so that a failure or an interrupted run can be rolled back to the old release as
// a whole. The new files' moves reach the disk together, before the journal goes: until then a crash finds each
// file in one of its places, which the rollback reads from the files themselves.
// One object belongs to one thread (the upgrade worker, or start-up's recovery); the progress callable runs
// on that thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "updater/common/status.h"
#include "updater/filelist/file_info.h"
#include "updater/filelist/known_digests.h"
#include "updater/http/progress_callback.h"
#include "updater/upgrade/upgrade_journal.h"

namespace zel {

class FileUpgrade {
 public:
  static constexpr std::chrono::milliseconds kDefaultRetryPause{2000};
  // How long start-up's recovery may take in all: files that stay locked must not hold every start for long.
  static constexpr std::chrono::milliseconds kDefaultRecoveryBudget{30000};

  // Paths under the program folder. Start-up's recovery needs nothing more: loadJournal(), then rollback().
  FileUpgrade();

  // Makes "Update/" and an empty "Backup/" (after rolling back a run that a journal shows unfinished, whose
  // backups must not be thrown away, nor emptied when that rollback fails) and keeps the update list. Always
  // true.
  bool prepare(FileMap updates, const std::wstring& processName);
  // Replaces every file and then "filelists.xml" by "Update/filelists.xml". Fails, with the installation left
  // as it was, when an earlier run's rollback is unfinished, the journal cannot be written first or a file
  // cannot be replaced; rollbackUnfinished() tells when a file could not even be put back.
  Status commit();
  // Restores every file that the entries show replaced or half replaced from "Backup/", and moves the files
  // that the upgrade added back to "Update/". Goes on past a file that cannot be put back, records each one and
  // then fails: the journal must stay for the next start to finish the work.
  Status rollback();
  // Start-up's recovery: loads the journal, rolls it back within the recovery budget and deletes it once every
  // entry is back, so that a later start never acts on it again. Fails, the journal kept, when a line was
  // skipped, a file could not be put back or the budget ran out (the record says how many entries remain).
  Status recover();
  // Replaces the entries by the journal's, line by line. A line whose paths lead outside the program folder is
  // skipped with a record. A journal larger than kMaxJournalBytes or with more than kMaxJournalEntries lines is
  // refused (entries cleared); with no journal to read the entries stay.
  Status loadJournal();
  // The installation holds neither release whole: a rollback (this object's or an earlier run's) left files
  // that it could not put back.
  bool rollbackUnfinished() const { return rollback_unfinished_; }

  // One entry per file of the update list, then one for the installation's list. An entry whose target does
  // not exist yet has no backup path: the rollback takes its file out again. False (entries unchanged) for
  // an empty update list, a missing "Update/filelists.xml", or an entry whose path would leave the program
  // folder or cannot be journaled.
  bool buildEntries();
  // The whole journal, flushed.
  bool writeJournal();
  // Marks the entry done in the journal, its one flag rewritten in place. It need not wait for the disk: the
  // moves it follows do not either (flushMoves()), and the rollback reads what was replaced from the files.
  void journalDone(std::size_t index);
  // Checks the update file's digest and moves the installed file, if any, to its backup (an earlier backup to
  // its ".bak" name), without waiting for the disk.
  Status setAside(const UpgradeEntry& entry);
  // Moves the update file to the target, whose installed file setAside() put in its backup, without waiting for
  // the disk.
  Status replaceFile(const UpgradeEntry& entry);
  Status restoreFile(const UpgradeEntry& entry);

  // Three attempts each, pausing between them (2000, then 4000 ms by default; none after the last), with a log
  // record for every attempt. A failure carries the last attempt's errno.
  Status CopyFileRetry(const std::wstring& source, const std::wstring& destination);
  Status MoveFileExRetry(const std::wstring& source, const std::wstring& destination);
  Status DeleteFileExRetry(const std::wstring& path);
  Status CopyDeleteFileRetry(const std::wstring& source, const std::wstring& destination);

  void setProgressCallback(ProgressCallback progress) { progress_ = std::move(progress); }
  // Digests of update files taken when they were unpacked: a file that is still exactly as it was then is
  // checked by its digest without being read again.
  void setKnownDigests(KnownDigests known) { known_digests_ = std::move(known); }
  // The first retry pause; each later one doubles it.
  void setRetryPause(std::chrono::milliseconds pause) { retry_pause_ = pause; }
  void setRecoveryBudget(std::chrono::milliseconds budget) { recovery_budget_ = budget; }
  // Tests see the pauses instead of waiting them out.
  void setPauseForTesting(std::function<void(std::chrono::milliseconds)> pause) { pause_ = std::move(pause); }

  const std::vector<UpgradeEntry>& entries() const { return entries_; }
  const std::wstring& journalPath() const { return journal_; }

 private:
  template <typename Operation, typename Record>
  Status retry(Operation operation, Record record, const std::wstring& context);
  // Without `flushed`, the move does not wait for the disk.
  Status MoveFileExRetry(const std::wstring& source, const std::wstring& destination, bool flushed);
  // MoveFileExRetry without waiting for the disk; flushMoves() puts the move there, and with `new_content` the
  // file's content too.
  Status moveUnflushed(const std::wstring& source, const std::wstring& destination, bool new_content);
  Status flushMoves();
  // Makes `folder` and its missing parents below the program folder, never through a link. The parent of each
  // folder made is flushed with the moves (flushMoves()), or at once with `flush_now`, where none follows.
  Status makeFolder(const std::wstring& folder, bool flush_now);
  // Rolls back after `failure`, the journal deleted when that succeeds; `failure` with the rollback's cause.
  Status abandon(const Status& failure);
  // Whether rollback() must put this entry's backup back: replaced, or caught between the two moves.
  bool needsRestore(const UpgradeEntry& entry) const;
  // Moves a file that the upgrade added back to its update path.
  Status withdrawFile(const UpgradeEntry& entry);
  // Whether recover()'s budget ends within `ahead` from now; once it does, it stays spent.
  bool budgetSpent(std::chrono::milliseconds ahead);
  // Every path of a journaled entry leads below `folder` (resolved, ending in "/").
  static bool staysInside(const UpgradeEntry& entry, const std::wstring& folder);

  std::wstring root_;
  std::wstring update_folder_;
  std::wstring backup_folder_;
  std::wstring journal_;
  std::wstring running_executable_;
  FileMap updates_;
  std::vector<UpgradeEntry> entries_;
  // Where each entry's done flag stands in the journal on disk.
  std::vector<std::uint64_t> done_flags_;
  KnownDigests known_digests_;
  // What moveUnflushed() and makeFolder() left for flushMoves(): the new files, and the folders whose entries
  // changed.
  std::set<std::wstring> unflushed_files_;
  std::set<std::wstring> unflushed_folders_;
  double total_ = 0;
  double finished_ = 0;
  ProgressCallback progress_;
  std::chrono::milliseconds retry_pause_ = kDefaultRetryPause;
  std::chrono::milliseconds recovery_budget_ = kDefaultRecoveryBudget;
  std::function<void(std::chrono::milliseconds)> pause_;
  // While recover() runs: when its budget ends. No retry pauses past it, and no entry is started after it.
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  // Journal lines that loadJournal() skipped: the files they name were not put back.
  std::size_t skipped_lines_ = 0;
  bool rollback_unfinished_ = false;
};

}  // namespace zel
