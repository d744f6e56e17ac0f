#include "updater/upgrade/file_upgrade.h"

#include <ctime>
#include <cwchar>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/app/program_folder.h"
#include "platform/error/system_error.h"
#include "platform/fs/file_mode.h"
#include "platform/fs/file_system.h"
#include "platform/fs/resolved_path.h"
#include "platform/process/process_list.h"
#include "platform/text/wide_text.h"
#include "updater/common/folder_tools.h"
#include "updater/common/system_error_text.h"
#include "updater/filelist/file_list.h"
#include "updater/filelist/file_md5.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

constexpr int kAttempts = 3;
const std::string kStars(55, '*');

// Update/ and Backup/ are written and emptied: never through a link in their place.
void EnsureOwnFolderOrRecord(const std::wstring& folder) {
  bool link_removed = false;
  Status own = EnsureOwnFolder(folder, link_removed);
  if (link_removed) ZLOG_ERROR << "升级目录是符号链接，已删除该链接并新建目录：" << folder;
  if (!own.ok()) ZLOG_ERROR << "升级目录不可用：" << folder << Because(own);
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

}  // namespace

FileUpgrade::FileUpgrade()
    : root_(ProgramFolder()),
      update_folder_(root_ + L"Update"),
      backup_folder_(root_ + L"Backup"),
      journal_(root_ + L"upgrade.txn") {}

bool FileUpgrade::prepare(FileMap updates, const std::wstring& processName) {
  EnsureOwnFolderOrRecord(update_folder_);
  // Backups of an interrupted run are the only copies of the files it had taken out: put them back first,
  // and keep them when that fails or when lines of its journal could not be followed.
  bool keep_backups = false;
  if (Files().Exists(journal_)) {
    Status loaded = loadJournal();
    keep_backups = !loaded.ok() || !rollback().ok() || skipped_lines_ > 0;
    rollback_unfinished_ = keep_backups;
  }
  if (!keep_backups) {
    EnsureOwnFolderOrRecord(backup_folder_);
    EmptyFolder(backup_folder_);
  }
  running_executable_ = root_ + processName;
  updates_ = std::move(updates);
  return true;
}

bool FileUpgrade::buildEntries() {
  if (updates_.empty()) return false;
  const std::wstring server_list = update_folder_ + L"/filelists.xml";
  if (!Files().Exists(server_list)) return false;
  std::vector<UpgradeEntry> entries;
  double total = 0;
  for (const auto& [key, info] : updates_) {
    UpgradeEntry entry{key,
                       backup_folder_ + info.localpath + info.name,
                       update_folder_ + info.localpath + info.name,
                       static_cast<std::uint32_t>(info.filesize),
                       info.md5,
                       false};
    // The list comes from the server: every path must stay inside the program folder and fit a journal line.
    if (!StaysInsideFolder(info) || key != FileListKey(root_, info) || !IsJournalSafePath(entry.target) ||
        !IsJournalSafePath(entry.backup) || !IsJournalSafePath(entry.update)) {
      ZLOG_ERROR << "升级文件路径不合法：" << key;
      return false;
    }
    total += entry.filesize;
    entries.push_back(std::move(entry));
  }
  // The installation's list goes last, journaled like the files, so that a rollback brings the old list back
  // with the old files and a finished journal means the whole new release is in place.
  entries.push_back(
      {root_ + L"filelists.xml", backup_folder_ + L"/filelists.xml", server_list, 0, GetFileMd5(server_list), false});
  for (auto& entry : entries) {
    if (!Files().Exists(entry.target)) entry.backup.clear();
  }
  entries_ = std::move(entries);
  total_ = total;
  return true;
}

bool FileUpgrade::writeJournal() { return Files().ReplaceFileContent(journal_, FormatJournal(entries_, &done_flags_)); }

void FileUpgrade::journalDone(std::size_t index) {
  // One byte instead of the whole journal after each file: the replacement stays linear in the number of files.
  if (index < done_flags_.size() && Files().OverwriteFileBytes(journal_, done_flags_[index], "1")) return;
  writeJournal();
}

Status FileUpgrade::loadJournal() {
  std::ifstream file(WideToUtf8(journal_), std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff bytes = file.tellg();
  if (bytes < 0 || static_cast<std::uint64_t>(bytes) > kMaxJournalBytes) {
    entries_.clear();
    Status refused =
        Status::TooLarge("升级记录过大：" + std::to_string(bytes) + " 字节，上限 " + std::to_string(kMaxJournalBytes));
    ZLOG_ERROR << "读取升级记录失败：" << journal_ << Because(refused);
    return refused;
  }
  file.seekg(0);
  std::vector<UpgradeEntry> entries;
  for (std::string line; std::getline(file, line);) {
    UpgradeEntry entry;
    if (!ParseJournalLine(line, entry)) continue;
    if (entries.size() == kMaxJournalEntries) {
      entries_.clear();
      Status refused = Status::TooLarge("升级记录超过 " + std::to_string(kMaxJournalEntries) + " 行");
      ZLOG_ERROR << "读取升级记录失败：" << journal_ << Because(refused);
      return refused;
    }
    entries.push_back(std::move(entry));
  }
  // Start-up acts on what the journal names: never on a file outside the program folder.
  const std::wstring inside = AppendBackslash(ResolvedPath(root_));
  entries_.clear();
  skipped_lines_ = 0;
  for (auto& entry : entries) {
    if (staysInside(entry, inside)) {
      entries_.push_back(std::move(entry));
    } else {
      ++skipped_lines_;
      ZLOG_ERROR << "升级记录中的路径超出程序目录，跳过：" << entry.target << "|" << entry.backup << "|"
                 << entry.update;
    }
  }
  return {};
}

Status FileUpgrade::recover() {
  Status loaded = loadJournal();
  if (!loaded.ok()) return loaded;
  deadline_ = std::chrono::steady_clock::now() + recovery_budget_;
  Status restored = rollback();
  deadline_.reset();
  if (!restored.ok()) return restored;
  // The files of skipped lines were not put back: only the journal still knows them.
  if (skipped_lines_ > 0) {
    rollback_unfinished_ = true;
    return Status::Refused("升级记录中有 " + std::to_string(skipped_lines_) + " 行超出程序目录，其文件未回退");
  }
  // Kept, the journal would be rolled back at every start, taking out again what was since put in its files' place.
  return Files().Exists(journal_) ? DeleteFileExRetry(journal_) : Status();
}

bool FileUpgrade::budgetSpent(std::chrono::milliseconds ahead) {
  if (!deadline_) return false;
  // A pause that would not end in time spends what is left: no later entry starts either.
  if (std::chrono::steady_clock::now() + ahead > *deadline_) deadline_ = std::chrono::steady_clock::time_point::min();
  return *deadline_ == std::chrono::steady_clock::time_point::min();
}

bool FileUpgrade::staysInside(const UpgradeEntry& entry, const std::wstring& folder) {
  auto below = [&folder](const std::wstring& path) {
    std::wstring resolved = ResolvedPath(path);
    return !folder.empty() && resolved.size() > folder.size() && resolved.starts_with(folder);
  };
  return below(entry.target) && below(entry.update) && (entry.backup.empty() || below(entry.backup));
}

Status FileUpgrade::commit() {
  ZLOG_INFO << kStars << "开始更新文件" << kStars;
  // Files of an earlier run that could not be put back would be taken for this run's: finish that rollback first.
  if (rollback_unfinished_) return Status::Refused("上次升级的回退未完成，升级记录保留：" + WideToUtf8(journal_));
  if (!buildEntries()) return Status::Refused("升级文件列表为空、缺少服务端文件列表或路径不合法");
  // An interrupted run without a journal on disk could never be put back: touch nothing then.
  if (!writeJournal()) {
    const int error = LastSystemError();
    ZLOG_ERROR << "写入升级记录：" << journal_ << " 错误，错误信息：" << GetSystemErrorText(error);
    return Status::PosixError(L"write " + journal_, error);
  }
  // Every installed file reaches Backup/ on disk before any new file takes a name: whatever order a file system
  // keeps the moves in after a power loss, an installed file never loses its last name. One flush of each folder
  // for all of them, where waiting for each move made many small files slow.
  for (const auto& entry : entries_) {
    Status aside = setAside(entry);
    if (!aside.ok()) return abandon(aside);
  }
  Status flushed = flushMoves();
  if (!flushed.ok()) return abandon(flushed);
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    UpgradeEntry& entry = entries_[index];
    Status replaced = replaceFile(entry);
    if (!replaced.ok()) return abandon(replaced);
    finished_ += entry.filesize;
    if (progress_) progress_(finished_, total_);
    entry.done = true;
    journalDone(index);
  }
  // Without its journal the run can no longer be rolled back: every move must be on disk before it goes.
  flushed = flushMoves();
  if (!flushed.ok()) return abandon(flushed);
  // A journal that outlives the run rolls the release back at the next start: do that now, so that the client
  // starts on the release that the next start will find.
  if (Files().Exists(journal_)) {
    Status deleted = DeleteFileExRetry(journal_);
    if (!deleted.ok()) {
      Status restored = rollback();
      return restored.ok() ? deleted : Status::IoError(deleted.cause() + "；" + restored.cause());
    }
  }
  return {};
}

Status FileUpgrade::abandon(const Status& failure) {
  Status restored = rollback();
  // A journal that stays only makes the next start find every file already back.
  if (restored.ok() && Files().Exists(journal_)) static_cast<void>(DeleteFileExRetry(journal_));
  return restored.ok() ? failure : Status::IoError(failure.cause() + "；" + restored.cause());
}

Status FileUpgrade::setAside(const UpgradeEntry& entry) {
  const bool replacing = !entry.backup.empty();
  if (replacing) {
    Status folder = makeFolder(ParentFolder(entry.backup), false);
    if (!folder.ok()) return folder;
  }

  const bool present = Files().Exists(entry.update);
  const std::wstring digest = present ? FileMd5(entry.update, known_digests_) : std::wstring();
  if (!present || digest != entry.md5) {
    ZLOG_ERROR << entry.update << "文件MD5:" << digest << "升级文件不存在或者文件MD5不一致！";
    return Status::Corrupt("升级文件不存在或者文件MD5不一致：" + WideToUtf8(entry.update));
  }
  if (!replacing) return {};

  if (Files().Exists(entry.backup)) {
    Status aside = moveUnflushed(entry.backup, AsideName(entry.backup), false);
    if (!aside.ok()) return aside;
  }
  if (entry.target == running_executable_) {
    if (!CopyDeleteFileRetry(entry.target, entry.backup).ok()) {
      Status moved = moveUnflushed(entry.target, entry.backup, false);
      if (!moved.ok()) return moved;
    }
  } else {
    Status moved = moveUnflushed(entry.target, entry.backup, false);
    if (!moved.ok()) return moved;
  }
  // The new file takes over what the installed one was allowed (an executable stays executable).
  CopyFileMode(entry.backup, entry.update);
  return {};
}

Status FileUpgrade::replaceFile(const UpgradeEntry& entry) {
  Status folder = makeFolder(ParentFolder(entry.target), false);
  if (!folder.ok()) return folder;
  return moveUnflushed(entry.update, entry.target, true);
}

Status FileUpgrade::makeFolder(const std::wstring& folder, bool flush_now) {
  std::vector<std::wstring> created;
  if (!Files().CreateFoldersBelow(root_, folder, &created)) {
    return Status::PosixError(L"mkdir " + folder, LastSystemError());
  }
  // A new folder is only as lasting as its entry in its parent.
  for (const auto& made : created) {
    const std::wstring parent = ParentFolder(made);
    if (!flush_now) {
      unflushed_folders_.insert(parent);
    } else if (!Files().FlushFolder(parent)) {
      return Status::PosixError(L"fsync " + parent, LastSystemError());
    }
  }
  return {};
}

Status FileUpgrade::moveUnflushed(const std::wstring& source, const std::wstring& destination, bool new_content) {
  Status moved = MoveFileExRetry(source, destination, false);
  if (!moved.ok()) return moved;
  if (new_content) unflushed_files_.insert(destination);
  unflushed_folders_.insert(ParentFolder(source));
  unflushed_folders_.insert(ParentFolder(destination));
  return {};
}

Status FileUpgrade::flushMoves() {
  // Only this run's files and folders: what other programs left unwritten never makes the replacement wait. The
  // files' content mostly went out while they were unpacked; their folders follow them.
  auto failed = [](const std::wstring& path) {
    Status status = Status::PosixError(L"fsync " + path, LastSystemError());
    ZLOG_ERROR << "升级文件写入磁盘失败" << Because(status);
    return status;
  };
  for (const auto& file : unflushed_files_) {
    if (!Files().FlushFile(file)) return failed(file);
  }
  for (const auto& folder : unflushed_folders_) {
    if (!Files().FlushFolder(folder)) return failed(folder);
  }
  unflushed_files_.clear();
  unflushed_folders_.clear();
  return {};
}

bool FileUpgrade::needsRestore(const UpgradeEntry& entry) const {
  if (!Files().Exists(entry.backup)) return false;
  if (entry.done) return true;
  // Not marked done: replaced but not yet journaled (the update file was consumed), or interrupted after the
  // installed file went to its backup (the target is missing). With both target and update file present the
  // backup is older than this run.
  return !Files().Exists(entry.target) || !Files().Exists(entry.update);
}

Status FileUpgrade::rollback() {
  ZLOG_INFO << kStars << "开始回退文件" << kStars;
  // Every file that can go back does, also after one that cannot: the fewer files left mixed, the better, and
  // the journal tells the next start which ones remain.
  size_t unrestored = 0;
  Status first_failure;
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    if (budgetSpent(std::chrono::milliseconds(0))) {
      const std::size_t remaining = entries_.size() - index + unrestored;
      rollback_unfinished_ = true;
      ZLOG_ERROR << "启动时回退超出时限 " << recovery_budget_.count() << " 毫秒，还有 " << remaining
                 << " 条升级记录未回退，升级记录保留";
      return Status::IoError("回退超出时限，还有 " + std::to_string(remaining) + " 条升级记录未回退");
    }
    const UpgradeEntry& entry = entries_[index];
    Status restored = entry.backup.empty() ? withdrawFile(entry) : needsRestore(entry) ? restoreFile(entry) : Status();
    if (restored.ok()) continue;
    ZLOG_ERROR << "回退文件失败：" << entry.target << Because(restored);
    if (unrestored++ == 0) first_failure = restored;
  }
  if (unrestored > 0) {
    rollback_unfinished_ = true;
    return Status::IoError("未能回退 " + std::to_string(unrestored) + " 个文件，首个：" + first_failure.cause());
  }
  ZLOG_INFO << "回退升级文件成功！";
  return {};
}

Status FileUpgrade::withdrawFile(const UpgradeEntry& entry) {
  if (!Files().Exists(entry.target)) return {};
  // Both present: a move across file systems was cut short, and only the update path holds a whole file
  // (a move removes its source once the copy is on disk).
  if (Files().Exists(entry.update)) return DeleteFileExRetry(entry.target);
  Status folder = makeFolder(ParentFolder(entry.update), true);
  if (!folder.ok()) return folder;
  return MoveFileExRetry(entry.target, entry.update);
}

Status FileUpgrade::restoreFile(const UpgradeEntry& entry) {
  Status folder = makeFolder(ParentFolder(entry.backup), true);
  if (!folder.ok()) return folder;
  const bool has_backup = Files().Exists(entry.backup);
  // The new file goes back to its update path, where the next attempt finds it.
  if (has_backup && Files().Exists(entry.target)) {
    folder = makeFolder(ParentFolder(entry.update), true);
    if (!folder.ok()) return folder;
    Status moved = MoveFileExRetry(entry.target, entry.update);
    if (!moved.ok()) return moved;
  }
  folder = makeFolder(ParentFolder(entry.target), true);
  if (!folder.ok()) return folder;
  if (!has_backup) return {};
  return MoveFileExRetry(entry.backup, entry.target);
}

template <typename Operation, typename Record>
Status FileUpgrade::retry(Operation operation, Record record, const std::wstring& context) {
  auto pause = retry_pause_;
  int error = 0;
  for (int attempt = 1;; ++attempt) {
    if (operation()) {
      record(nullptr);
      return {};
    }
    error = LastSystemError();
    const std::wstring text = GetSystemErrorText(error);
    record(&text);
    // A pause after the last attempt, or past the recovery's budget, would only delay the failure.
    if (attempt == kAttempts || budgetSpent(pause)) break;
    if (pause_) {
      pause_(pause);
    } else {
      std::this_thread::sleep_for(pause);
    }
    pause *= 2;
  }
  return Status::PosixError(context, error);
}

Status FileUpgrade::CopyFileRetry(const std::wstring& source, const std::wstring& destination) {
  return retry([&] { return Files().CopyFile(source, destination); },
               [&](const std::wstring* error) {
                 if (!error) {
                   ZLOG_INFO << "源文件：" << source << " 复制到目标文件：" << destination << " 成功！";
                 } else {
                   ZLOG_ERROR << "源文件：" << source << " 复制到目标文件：" << destination << " 错误，错误信息："
                              << *error;
                 }
               },
               L"copy " + source + L" to " + destination);
}

Status FileUpgrade::MoveFileExRetry(const std::wstring& source, const std::wstring& destination) {
  return MoveFileExRetry(source, destination, true);
}

Status FileUpgrade::MoveFileExRetry(const std::wstring& source, const std::wstring& destination, bool flushed) {
  return retry(
      [&] { return flushed ? Files().MoveFile(source, destination) : Files().RenameFile(source, destination); },
      [&](const std::wstring* error) {
        if (!error) {
          ZLOG_INFO << "源文件：" << source << " 移动到目标文件：" << destination << " 成功！";
        } else {
          ZLOG_ERROR << "源文件：" << source << " 移动到目标文件：" << destination << "错误，错误信息：" << *error;
        }
      },
      L"move " + source + L" to " + destination);
}

Status FileUpgrade::DeleteFileExRetry(const std::wstring& path) {
  return retry([&] { return Files().DeleteFile(path); },
               [&](const std::wstring* error) {
                 if (!error) {
                   ZLOG_INFO << " 删除目标文件：" << path << " 成功！";
                 } else {
                   ZLOG_ERROR << " 删除目标文件：" << path << "错误，错误信息：" << *error;
                 }
               },
               L"delete " + path);
}

Status FileUpgrade::CopyDeleteFileRetry(const std::wstring& source, const std::wstring& destination) {
  Status copied = CopyFileRetry(source, destination);
  return copied.ok() ? DeleteFileExRetry(source) : copied;
}

}  // namespace zel
