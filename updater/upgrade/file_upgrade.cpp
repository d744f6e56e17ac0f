#include "updater/upgrade/file_upgrade.h"

#include <ctime>
#include <cwchar>
#include <mutex>

#include "platform/app/program_folder.h"
#include "platform/error/system_error.h"
#include "platform/fs/file_mode.h"
#include "platform/fs/file_system.h"
#include "platform/fs/same_content.h"
#include "platform/process/process_list.h"
#include "platform/text/wide_text.h"
#include "updater/common/folder_tools.h"
#include "updater/filelist/file_md5.h"
#include "updater/filelist/staged_release.h"
#include "updater/layout/installation_layout.h"
#include "updater/layout/own_folders.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

const std::string kStars(55, '*');
using FolderFlush = FileMover::FolderFlush;

// Update/ and Backup/ are written and emptied: never through a link in their place.
Status OwnFolder(const std::wstring& folder) {
  return MakeUpgradeFolder(folder).WithContext("升级目录不可用：" + WideToUtf8(folder));
}

// Where an older backup goes when its name is needed again: backup + ".bak.YYYYMMDD_HHMMSS_pid".
std::wstring AsideName(const std::wstring& backup) {
  static std::mutex clock_mutex;
  std::tm now{};
  {
    std::lock_guard lock(clock_mutex);
    std::time_t seconds = std::time(nullptr);
    now = *std::localtime(&seconds);
  }
  wchar_t suffix[64];
  std::swprintf(suffix, std::size(suffix), L".bak.%04d%02d%02d_%02d%02d%02d_%u", now.tm_year + 1900, now.tm_mon + 1,
                now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, CurrentProcessId());
  return backup + suffix;
}

// Whether two names hold the same file; what cannot be read is a failure with its cause.
StatusOr<bool> Same(const std::wstring& first, const std::wstring& second) {
  const std::optional<bool> same = SameContent(first, second);
  if (!same) return Status::PosixError(L"compare " + first + L" with " + second, LastSystemError());
  return *same;
}

// `failure`, and why undoing it failed too.
Status WithRollback(const Status& failure, const Status& restored) {
  return restored.ok() ? failure : Status::IoError(failure.cause() + "；" + restored.cause());
}

}  // namespace

FileUpgrade::FileUpgrade(Env& env)
    : root_(ProgramFolder()),
      update_folder_(UpdateFolder(root_)),
      backup_folder_(BackupFolder(root_)),
      mover_(root_, env),
      journal_(JournalPath(root_)) {}

Status FileUpgrade::prepare(FileMap updates, std::wstring listMd5, const std::wstring& processName) {
  running_executable_ = root_ + processName;
  updates_ = std::move(updates);
  list_md5_ = std::move(listMd5);
  const Status update_folder = OwnFolder(update_folder_);
  // Backups of an interrupted run are the only copies of the files it had taken out: put them back first,
  // and keep them when that fails or when lines of its journal could not be followed.
  if (journal_.exists()) ZEL_RETURN_IF_ERROR(recover());
  ZEL_RETURN_IF_ERROR(update_folder);
  ZEL_RETURN_IF_ERROR(OwnFolder(backup_folder_));
  // What stays of an earlier run's backups is moved aside by name when its name is needed again.
  static_cast<void>(EmptyFolder(backup_folder_));
  return {};
}

StatusOr<std::vector<ReplacementEntry>> FileUpgrade::buildEntries() const {
  if (updates_.empty()) return Status::NotFound("升级文件列表为空");
  const std::wstring server_list = ServerFileListPath(root_);
  if (!Files().Exists(server_list)) return Status::NotFound("缺少服务端文件列表：" + WideToUtf8(server_list));
  // The files were chosen by that list: installed with another, the installation would claim a release it does
  // not hold.
  ZEL_RETURN_IF_ERROR(CheckStagedList(root_, list_md5_));
  std::vector<ReplacementEntry> entries;
  for (const auto& [key, info] : updates_) {
    // The list comes from the server: every path must stay inside the program folder and fit a journal line.
    if (!IsInstallablePath(root_, info.localpath, info.name) ||
        key != InstalledPath(root_, info.localpath, info.name)) {
      return Status::Refused("升级文件路径不合法：" + WideToUtf8(key));
    }
    entries.push_back({key, BackupPath(root_, info.localpath, info.name), UpdatePath(root_, info.localpath, info.name),
                       info.filesize, info.md5});
  }
  // The installation's list goes last, journaled like the files, so that a rollback brings the old list back
  // with the old files and a finished journal means the whole new release is in place.
  entries.push_back({FileListPath(root_), BackedUpFileListPath(root_), server_list, 0, list_md5_});
  for (auto& entry : entries) {
    // What stands at the name is set aside as it is, a link too, also one that leads nowhere.
    if (!Files().NameTaken(entry.target)) entry.backup.clear();
  }
  return entries;
}

Status FileUpgrade::commit() {
  ZLOG_INFO << kStars << "开始更新文件" << kStars;
  ZEL_ASSIGN_OR_RETURN(entries_, buildEntries());
  total_ = 0;
  std::vector<JournalLine> lines;
  for (const auto& entry : entries_) {
    total_ += entry.filesize;
    lines.push_back({entry.target, entry.backup, entry.update, false});
  }
  // An interrupted run without a journal on disk could never be put back: touch nothing then.
  ZEL_RETURN_IF_ERROR(journal_.write(std::move(lines)));
  Status replaced = replaceAll();
  // The client waits for a rollback: it gets the time a start's recovery gets, and what is left then stays in the
  // journal for the next start.
  mover_.setBudget(kRecoveryBudget);
  if (!replaced.ok()) {
    replaced = abandon(replaced);
  } else {
    // A journal that outlives the run rolls the release back at the next start: do that now, so that the client
    // starts on the release that the next start will find.
    Status deleted = removeJournal();
    if (!deleted.ok()) replaced = WithRollback(deleted, rollback());
  }
  mover_.setBudget(std::nullopt);
  // Done with it: a journal that stays is the next start's to finish.
  journal_.release();
  return replaced;
}

Status FileUpgrade::replaceAll() {
  // Every installed file reaches Backup/ on disk before any new file takes a name: whatever order a file system
  // keeps the moves in after a power loss, an installed file never loses its last name. One flush of each folder
  // for all of them, where waiting for each move made many small files slow.
  for (const ReplacementEntry& entry : entries_) ZEL_RETURN_IF_ERROR(setAside(entry));
  ZEL_RETURN_IF_ERROR(mover_.flush());
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    const ReplacementEntry& entry = entries_[index];
    ZEL_RETURN_IF_ERROR(mover_.makeFolder(ParentFolder(entry.target), FolderFlush::kWithMoves));
    ZEL_RETURN_IF_ERROR(mover_.moveUnflushed(entry.update, entry.target, true));
    finished_ += entry.filesize;
    if (progress_) progress_(finished_, total_);
    journal_.markDone(index);
  }
  // Without its journal the run can no longer be rolled back: every move must be on disk before it goes.
  return mover_.flush();
}

Status FileUpgrade::abandon(const Status& failure) {
  Status restored = rollback();
  if (restored.ok()) restored = removeJournal();
  return WithRollback(failure, restored);
}

Status FileUpgrade::removeJournal() { return journal_.exists() ? mover_.DeleteFileExRetry(journal_.path()) : Status(); }

Status FileUpgrade::setAside(const ReplacementEntry& entry) {
  const bool replacing = !entry.backup.empty();
  if (replacing) ZEL_RETURN_IF_ERROR(mover_.makeFolder(ParentFolder(entry.backup), FolderFlush::kWithMoves));

  const bool present = Files().Exists(entry.update);
  std::wstring digest;
  if (present) {
    // A file that cannot be read is no file with another digest: its read failure is the cause.
    ZEL_ASSIGN_OR_RETURN(digest, FileMd5(entry.update, known_digests_));
  }
  if (!present || !SameMd5(digest, entry.md5)) {
    ZLOG_ERROR << entry.update << "文件MD5:" << digest << "升级文件不存在或者文件MD5不一致！";
    return Status::Corrupt("升级文件不存在或者文件MD5不一致：" + WideToUtf8(entry.update));
  }
  if (!replacing) return {};

  if (Files().NameTaken(entry.backup))
    ZEL_RETURN_IF_ERROR(mover_.moveUnflushed(entry.backup, AsideName(entry.backup), false));
  // The running client's executable is copied away and deleted; where the system refuses that, it is moved like
  // any other file (the copy's records say why).
  if (entry.target != running_executable_ || !mover_.CopyDeleteFileRetry(entry.target, entry.backup).ok()) {
    ZEL_RETURN_IF_ERROR(mover_.moveUnflushed(entry.target, entry.backup, false));
  }
  // The new file takes over what the installed one was allowed (an executable stays executable); after a link,
  // it keeps its archive's.
  if (!CopyFileMode(entry.backup, entry.update)) {
    return Status::PosixError(L"chmod " + entry.update, LastSystemError());
  }
  return {};
}

StatusOr<bool> FileUpgrade::needsRestore(const JournalLine& line) const {
  if (!Files().NameTaken(line.backup)) return false;
  if (line.done) return true;
  // Not marked done: replaced but not yet journaled (the update file was consumed), or interrupted after the
  // installed file went to its backup (the target is missing).
  if (!Files().NameTaken(line.target) || !Files().NameTaken(line.update)) return true;
  // All three there: a move across file systems cut short between its rename and the removal of its source left
  // the new file at its update path and its target, or the installed file at its target and its backup. Anything
  // else at the target (an older backup beside the installed file) is not this run's.
  ZEL_ASSIGN_OR_RETURN(const bool new_at_target, Same(line.target, line.update));
  if (!new_at_target) return false;
  ZEL_ASSIGN_OR_RETURN(const bool old_at_target, Same(line.target, line.backup));
  return !old_at_target;
}

Status FileUpgrade::rollback(bool unfinishedRun) {
  ZLOG_INFO << kStars << "开始回退文件" << kStars;
  // Every file that can go back does, also after one that cannot: the fewer files left mixed, the better, and
  // the journal tells the next start which ones remain.
  std::size_t unrestored = 0;
  const std::vector<JournalLine>& lines = journal_.lines();
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (mover_.outOfTime()) {
      rollback_unfinished_ = true;
      return Status::IoError(std::string(unfinishedRun ? "启动时" : "") + "回退超出时限 " +
                             std::to_string(mover_.budget()->count()) + " 毫秒，还有 " +
                             std::to_string(lines.size() - index + unrestored) + " 条升级记录未回退");
    }
    const JournalLine& line = lines[index];
    Status restored;
    if (line.backup.empty()) {
      restored = withdrawFile(line);
    } else {
      StatusOr<bool> restore = needsRestore(line);
      restored = !restore.ok() ? restore.status() : *restore ? restoreFile(line) : Status();
    }
    if (restored.ok()) continue;
    ZLOG_ERROR << "回退文件失败：" << line.target << Because(restored);
    ++unrestored;
  }
  if (unrestored > 0) {
    rollback_unfinished_ = true;
    return Status::IoError("未能回退 " + std::to_string(unrestored) + " 个文件");
  }
  ZLOG_INFO << "回退升级文件成功！";
  return {};
}

Status FileUpgrade::withdrawFile(const JournalLine& line) {
  if (!Files().NameTaken(line.target)) return {};
  // Both present: a move across file systems was cut short after its copy took the name, and the update path
  // still holds the file.
  if (Files().NameTaken(line.update)) return mover_.DeleteFileExRetry(line.target);
  ZEL_RETURN_IF_ERROR(mover_.makeFolder(ParentFolder(line.update), FolderFlush::kNow));
  return mover_.MoveFileExRetry(line.target, line.update);
}

Status FileUpgrade::restoreFile(const JournalLine& line) {
  // Every folder first: a file moves only when it can be moved all the way back.
  ZEL_RETURN_IF_ERROR(mover_.makeFolder(ParentFolder(line.backup), FolderFlush::kNow));
  const bool has_backup = Files().NameTaken(line.backup);
  if (has_backup && Files().NameTaken(line.target)) {
    // A move back across file systems cut short after its copy took the name: the installed file is in place.
    ZEL_ASSIGN_OR_RETURN(const bool restored, Same(line.target, line.backup));
    if (restored) return mover_.DeleteFileExRetry(line.backup);
    // The new file goes back to its update path, where the next attempt finds it; where a move cut short left
    // it there already, the copy at the target goes.
    ZEL_ASSIGN_OR_RETURN(const bool withdrawn, Same(line.target, line.update));
    if (withdrawn) {
      ZEL_RETURN_IF_ERROR(mover_.DeleteFileExRetry(line.target));
    } else {
      ZEL_RETURN_IF_ERROR(mover_.makeFolder(ParentFolder(line.update), FolderFlush::kNow));
      ZEL_RETURN_IF_ERROR(mover_.MoveFileExRetry(line.target, line.update));
    }
  }
  ZEL_RETURN_IF_ERROR(mover_.makeFolder(ParentFolder(line.target), FolderFlush::kNow));
  return has_backup ? mover_.MoveFileExRetry(line.backup, line.target) : Status();
}

Status FileUpgrade::recover(std::optional<std::chrono::milliseconds> budget) {
  Status restored = journal_.load(root_);
  if (restored.ok()) {
    mover_.setBudget(budget);
    restored = rollback(/*unfinishedRun=*/true);
    mover_.setBudget(std::nullopt);
  }
  // The files of skipped lines were not put back: only the journal still knows them.
  if (restored.ok() && journal_.skippedLines() > 0) {
    restored =
        Status::Refused("升级记录中有 " + std::to_string(journal_.skippedLines()) + " 行超出程序目录，其文件未回退");
  }
  if (!restored.ok()) {
    rollback_unfinished_ = true;
  } else {
    // Kept, the journal would be rolled back at every start, taking out again what was since put in its files'
    // place.
    restored = removeJournal();
  }
  journal_.release();
  return restored;
}

}  // namespace zel
