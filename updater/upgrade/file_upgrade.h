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
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/env.h"
#include "updater/common/status.h"
#include "updater/filelist/file_info.h"
#include "updater/filelist/known_digests.h"
#include "updater/http/progress_callback.h"
#include "updater/upgrade/file_mover.h"
#include "updater/upgrade/upgrade_journal.h"

namespace zel {

// One file of a replacement as its plan knows it: the paths that its journal line keeps, and what only the
// replacing run knows of the new file.
struct ReplacementEntry {
  std::wstring target;
  // Empty for a file new with the release: the rollback takes it out again.
  std::wstring backup;
  std::wstring update;
  // Of the new file, for the progress.
  std::uint64_t filesize = 0;
  // The new file's expected digest, checked before the installed file is set aside.
  std::wstring md5;
};

class FileUpgrade {
 public:
  // How long start-up's recovery may take in all: files that stay locked must not hold every start for long.
  static constexpr std::chrono::milliseconds kRecoveryBudget{30000};

  // Paths under the program folder; the retries' pauses and the recovery's budget go by `env`.
  explicit FileUpgrade(Env& env = Env::Default());

  // Makes "Update/" and an empty "Backup/" (failing where either cannot be a folder of its own) and keeps the
  // update list and `listMd5`, the digest of the server's list that the download chose its files by. A journal
  // of an unfinished run is recovered first, whose backups must not be thrown away: when that fails, the backups
  // stay and so does the failure (rollbackUnfinished() tells whether files are left of both releases).
  Status prepare(FileMap updates, std::wstring listMd5, const std::wstring& processName);
  // After prepare() succeeded: replaces every file and then "filelists.xml" by "Update/filelists.xml", which must
  // still be the list of `listMd5`. Fails, with the installation left as it was, when the update list cannot be
  // journaled, the list in "Update/" is another, the journal cannot be written first or a file cannot be
  // replaced; rollbackUnfinished() tells when a file could not even be put back.
  Status commit();
  // Start-up's recovery: loads the journal, rolls it back within `budget` (none: as long as it takes) and
  // deletes it once every entry is back, so that a later start never acts on it again. Fails, the journal kept, when it
  // was refused (another run holds it, it cannot be read, it is too large), a line was skipped, a file could not be
  // put back or the budget ran out (the cause says how many entries remain).
  Status recover(std::optional<std::chrono::milliseconds> budget = kRecoveryBudget);
  // The installation holds neither release whole: a rollback (this object's or an earlier run's) left files
  // that it could not put back.
  bool rollbackUnfinished() const { return rollback_unfinished_; }

  void setProgressCallback(ProgressCallback progress) { progress_ = std::move(progress); }
  // Digests of update files taken when they were unpacked: a file that is still exactly as it was then is
  // checked by its digest without being read again.
  void setKnownDigests(KnownDigests known) { known_digests_ = std::move(known); }

 private:
  // One entry per file of the update list, in its order, then one for the installation's list. An entry whose
  // target does not exist yet has no backup path: the rollback takes its file out again.
  StatusOr<std::vector<ReplacementEntry>> buildEntries() const;
  // Every file of `entries_` to its backup, then every new file into its place.
  Status replaceAll();
  // Checks the update file's digest and moves the installed file, if any, to its backup (an earlier backup to
  // its ".bak" name), without waiting for the disk.
  Status setAside(const ReplacementEntry& entry);
  // Rolls back after `failure`, the journal deleted when that succeeds; `failure` with the rollback's cause.
  Status abandon(const Status& failure);
  // Restores every file that the journal's lines show replaced or half replaced from "Backup/", and moves the
  // files that the upgrade added back to "Update/". Goes on past a file that cannot be put back, records each one
  // and then fails: the journal must stay for the next start to finish the work. Within the mover's budget, when
  // it has one (a run's own rollback gets kRecoveryBudget). `unfinishedRun`: the journal is an earlier run's, which
  // a start recovers.
  Status rollback(bool unfinishedRun = false);
  // Whether rollback() must put this line's backup back: replaced, or caught between the two moves (also within
  // a move across file systems); a file that cannot be compared is a failure.
  StatusOr<bool> needsRestore(const JournalLine& line) const;
  Status restoreFile(const JournalLine& line);
  // Moves a file that the upgrade added back to its update path.
  Status withdrawFile(const JournalLine& line);
  // Deletes the journal, when there is one, through the mover's retries.
  Status removeJournal();

  std::wstring root_;
  std::wstring update_folder_;
  std::wstring backup_folder_;
  std::wstring running_executable_;
  FileMap updates_;
  std::wstring list_md5_;
  // What commit() replaces; the journal's lines say which of them are done.
  std::vector<ReplacementEntry> entries_;
  FileMover mover_;
  UpgradeJournal journal_;
  KnownDigests known_digests_;
  double total_ = 0;
  double finished_ = 0;
  ProgressCallback progress_;
  bool rollback_unfinished_ = false;
};

}  // namespace zel
