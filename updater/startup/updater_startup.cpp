#include "updater/startup/updater_startup.h"

#include <algorithm>
#include <cstdio>

#include "platform/app/program_folder.h"
#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "updater/common/folder_tools.h"
#include "updater/common/status.h"
#include "updater/layout/installation_layout.h"
#include "updater/log/updater_log.h"
#include "updater/startup/installation_lock.h"
#include "updater/startup/upgrade_state.h"

namespace zel {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitRefused = -1;

// The executable's folder as the system names it, as bytes.
std::string ProgramFolderBytes() {
  const std::string program = ProgramPathBytes();
  return program.substr(0, program.rfind('/') + 1);
}

// Whether `folder_bytes` read as text names the same folder: the wide text of a path that is not UTF-8 leads to
// another folder, where the program would make its files and never find the installation's.
bool IsText(const std::string& folder_bytes) { return WideToUtf8(Utf8ToWide(folder_bytes)) == folder_bytes; }

bool AsksForUsage(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(), "--help") != arguments.end();
}

}  // namespace

const char kUpdaterUsage[] =
    "Usage: ZelUpdater [--upgrade-stage verify|replace] [--process-name CLIENT] [--main-process-name CLIENT]\n"
    "Brings the installation in the program's own folder up to the file list of its update server.\n"
    "\n"
    "  --upgrade-stage verify      (default) first roll back an unfinished replacement, apply the daily limit of\n"
    "                              three failed attempts and ask the server whether its list is newer\n"
    "  --upgrade-stage replace     go straight to the download and the update window\n"
    "  --process-name CLIENT       client executable in the program folder to stop before files are replaced\n"
    "  --main-process-name CLIENT  client executable to start again afterwards and to point launchers at\n"
    "  --help                      print this text and exit\n"
    "\n"
    "Exit status: 0 when done, also with nothing to update; 255 (-1) when the program folder's path is not\n"
    "UTF-8, another update program runs, an unfinished replacement could not be rolled back, or today's three\n"
    "attempts failed.\n"
    "Log: Logs/ZelUpdater.log beside the program; errors also go to standard error.\n";

int RunUpdater(const std::vector<std::string>& arguments, const StartupSteps& steps) {
  if (AsksForUsage(arguments)) {
    std::fputs(kUpdaterUsage, stdout);
    std::fflush(stdout);
    return kExitDone;
  }

  const std::string folder_bytes = ProgramFolderBytes();
  if (!IsText(folder_bytes)) {
    OpenUpdaterLog(std::wstring());
    ZLOG_ERROR << "程序目录的路径不是有效的UTF-8，拒绝运行：" << folder_bytes;
    return kExitRefused;
  }

  // In the installation itself: every user's update program of this installation meets the same lock, and only
  // those who may change the installation can make it.
  NamedLock instanceLock(kInstallationLockName, ProgramFolder());
  const NamedLock::Result locked = instanceLock.TryAcquire();
  if (locked != NamedLock::Result::kAcquired) {
    // Without the lock another instance may own every file here: one record, and no folder made for it.
    const Status cause = locked == NamedLock::Result::kUnavailable
                             ? Status::PosixError(L"lock " + instanceLock.path(), LastSystemError())
                             : Status();
    const std::wstring logs = LogsFolder(ProgramFolder());
    OpenUpdaterLog(Files().IsFolder(logs) && !Files().IsLink(logs) ? logs + L"/" : std::wstring());
    ZLOG_ERROR << "另一个升级程序正在运行（锁文件：" << instanceLock.path() << "），退出" << Because(cause);
    return kExitRefused;
  }

  // The log is written into Logs/ itself, never through a link in its place.
  const std::wstring logs = LogsFolder(ProgramFolder());
  const StatusOr<bool> link_removed = EnsureOwnFolder(logs);
  OpenUpdaterLog(link_removed.ok() ? logs + L"/" : std::wstring());
  // Recorded here, not where the folder was made: the log opens only in a folder of its own.
  if (link_removed.value_or(false)) ZLOG_ERROR << "日志目录是符号链接，已删除该链接并新建目录：" << logs;

  UpgradeArgs args = UpgradeArgs::Parse(arguments);

  if (args.stage != UpgradeStage::Replace) {
    // A half-replaced installation is put back even on a day without attempts left.
    if (Files().Exists(JournalPath(ProgramFolder()))) {
      // A program that no longer holds the installation may be meeting the live journal of the one that does.
      Status recovered = CheckInstallationLock(instanceLock);
      if (recovered.ok()) recovered = steps.rollBackJournal();
      if (!recovered.ok()) {
        ZLOG_ERROR << "未完成的升级未能全部回退，升级记录 upgrade.txn 保留，跳过升级逻辑" << Because(recovered);
        return kExitRefused;
      }
    }
    const StatusOr<bool> allowed = UpgradeAllowedToday();
    if (!allowed.ok()) {
      ZLOG_ERROR << "升级状态不可用，跳过升级逻辑" << Because(allowed.status());
      return kExitRefused;
    }
    if (!*allowed) {
      ZLOG_ERROR << "升级失败超过限制次数，跳过升级逻辑";
      return kExitRefused;
    }
    StatusOr<bool> newer = steps.checkVersionUpdate();
    if (!newer.ok()) ZLOG_ERROR << "检查更新失败，跳过升级逻辑" << Because(newer.status());
    if (!newer.ok() || !*newer) return kExitDone;
  }

  steps.runMainThread(args, instanceLock);
  return kExitDone;
}

}  // namespace zel
