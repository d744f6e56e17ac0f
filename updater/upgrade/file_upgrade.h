// Replaces the installed files, and last the file list, by the verified ones under "Update/": each replaced
// file first goes to "Backup/", and the journal "upgrade.txn" records every file with a done flag, on disk
// before the first file is touched and after each one, so that a failure or an interrupted run can be rolled
// back to the old release as a whole.
// One object belongs to one thread (the upgrade worker, or start-up's recovery); the progress callable runs
// on that thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "updater/filelist/file_info.h"
#include "updater/http/progress_callback.h"
#include "updater/upgrade/upgrade_journal.h"

namespace zel {

class FileUpgrade {
 public:
  static constexpr std::chrono::milliseconds kDefaultRetryPause{2000};

  // Paths under the program folder. Start-up's recovery needs nothing more: loadJournal(), then rollback().
  FileUpgrade();

  // Makes "Update/" and an empty "Backup/" (after rolling back a run that a journal shows unfinished, whose
  // backups must not be thrown away) and keeps the update list. Always true.
  bool prepare(const FileMap& updates, const std::wstring& processName);
  // Replaces every file and then "filelists.xml" by "Update/filelists.xml". False, with the installation
  // left as it was, when the journal cannot be written first or a file cannot be replaced.
  bool commit();
  // Restores every file that the entries show replaced or half replaced from "Backup/", and moves the files
  // that the upgrade added back to "Update/". Stops at the first file that cannot be put back.
  bool rollback();
  // Replaces the entries by the journal's; leaves them when there is no journal to read.
  void loadJournal();

  // One entry per file of the update list, then one for the installation's list. An entry whose target does
  // not exist yet has no backup path: the rollback takes its file out again. False (entries unchanged) for
  // an empty update list, a missing "Update/filelists.xml", or an entry whose path would leave the program
  // folder or cannot be journaled.
  bool buildEntries();
  bool writeJournal();
  bool replaceFile(const UpgradeEntry& entry);
  bool restoreFile(const UpgradeEntry& entry);

  // Three attempts each, pausing after every failure (2000, 4000, 8000 ms by default), with a log record
  // for every attempt.
  bool CopyFileRetry(const std::wstring& source, const std::wstring& destination);
  bool MoveFileExRetry(const std::wstring& source, const std::wstring& destination);
  bool DeleteFileExRetry(const std::wstring& path);
  bool CopyDeleteFileRetry(const std::wstring& source, const std::wstring& destination);

  void setProgressCallback(ProgressCallback progress) { progress_ = std::move(progress); }
  // The first retry pause; each later one doubles it.
  void setRetryPause(std::chrono::milliseconds pause) { retry_pause_ = pause; }

  const std::vector<UpgradeEntry>& entries() const { return entries_; }
  const std::wstring& journalPath() const { return journal_; }

 private:
  template <typename Operation, typename Record>
  bool retry(Operation operation, Record record);
  // Whether rollback() must put this entry's backup back: replaced, or caught between the two moves.
  bool needsRestore(const UpgradeEntry& entry) const;
  // Moves a file that the upgrade added back to its update path.
  bool withdrawFile(const UpgradeEntry& entry);

  std::wstring root_;
  std::wstring update_folder_;
  std::wstring backup_folder_;
  std::wstring journal_;
  std::wstring running_executable_;
  FileMap updates_;
  std::vector<UpgradeEntry> entries_;
  double total_ = 0;
  double finished_ = 0;
  ProgressCallback progress_;
  std::chrono::milliseconds retry_pause_ = kDefaultRetryPause;
};

}  // namespace zel
