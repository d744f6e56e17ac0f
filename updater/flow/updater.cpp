#include "updater/flow/updater.h"

#include <thread>

#include "platform/app/program_folder.h"
#include "platform/fs/file_system.h"
#include "updater/filelist/staged_release.h"
#include "updater/flow/outcome_guard.h"
#include "updater/install/update_install_info.h"
#include "updater/layout/installation_layout.h"
#include "updater/log/updater_log.h"
#include "updater/process/launch_program.h"
#include "updater/process/process_terminator.h"
#include "updater/startup/installation_lock.h"
#include "updater/startup/upgrade_state.h"
#include "updater/upgrade/file_upgrade.h"
#include "updater/upgrade/replaceable_targets.h"

namespace zel {

namespace {

// The name of the lock that a silent update run (one that starts without asking) holds: that run looks for it by
// this very name, odd as it reads, so it stays spelled so. The upgrade button takes it, so that the two never replace
// files at once, and keeps it until the process ends. It lives in the user's runtime folder, as the program's other
// named locks.
constexpr wchar_t kSilentUpdaterLockName[] = L"RARodazoDoreda.exe";

// Leaves the outcome guard that the button entered for the upgrade worker, however the worker ends.
class LeaveWhenDone {
 public:
  LeaveWhenDone() = default;
  ~LeaveWhenDone() { OutcomeGuard::Leave(); }
  LeaveWhenDone(const LeaveWhenDone&) = delete;
  LeaveWhenDone& operator=(const LeaveWhenDone&) = delete;
};

}  // namespace

Status Updater::RecoverUnfinished(Env& env) { return FileUpgrade(env).recover(); }

StatusOr<bool> Updater::CheckVersionUpdate() { return Downloader().checkVersionUpdate(); }

bool Updater::UpdateFolderExists() { return Files().IsFolder(UpdateFolder(ProgramFolder())); }

void Updater::WaitForOutcomes() { OutcomeGuard::WaitAndClose(); }

Updater::Updater(std::wstring processName, std::wstring mainProcessName, NamedLock& instanceLock, Env& env)
    : process_name_(std::move(processName)),
      main_process_name_(std::move(mainProcessName)),
      instance_lock_(instanceLock),
      env_(env),
      silent_updater_lock_(kSilentUpdaterLockName) {}

void Updater::Start(std::shared_ptr<Observer> observer) {
  observer_ = std::move(observer);
  downloader_.setProgressCallback([observer = observer_](double done, double total) {
    observer->OnProgress(Observer::Phase::kDownload, done, total);
  });
  std::thread([self = shared_from_this()] { self->Download(); }).detach();
}

void Updater::Download() {
  // The confirmation page only for a newer list that was read whole and whose files are in "Update/".
  StatusOr<bool> newer = downloader_.checkVersionUpdate();
  if (!newer.ok()) {
    ZLOG_ERROR << "下载文件失败！" << Because(newer.status());
    Finish(false, true);
    return;
  }
  if (!*newer) {
    ZLOG_ERROR << "版本已更新，退出升级逻辑";
    observer_->OnEnded();
    return;
  }
  Status downloaded = downloader_.DownLoad();
  if (!downloaded.ok()) {
    ZLOG_ERROR << "下载文件失败！" << Because(downloaded);
    Finish(false, true);
    return;
  }
  if (!downloader_.hasUpdates()) {
    // A release that changes no file is installed by taking its list; the next start then sees it as current.
    Status adopted = downloader_.adoptServerList();
    if (!adopted.ok()) {
      ZLOG_ERROR << "更新文件失败！" << Because(adopted);
      Finish(false, true);
      return;
    }
    ZLOG_INFO << "文件升级成功！！！";
    Finish(true, true);
    return;
  }
  observer_->OnReady();
}

Updater::Answer Updater::UpgradeButtonClick() {
  if (silent_updater_lock_.TryAcquire() == NamedLock::Result::kAlreadyExists) {
    ZLOG_ERROR << "检查更新程序存在，退出升级逻辑";
    return Answer::kClose;
  }
  StatusOr<bool> newer = Downloader().checkVersion();
  if (!newer.ok()) {
    ZLOG_ERROR << "更新文件失败！" << Because(newer.status());
    Finish(false, true);
    return Answer::kEnded;
  }
  if (!*newer) {
    ZLOG_ERROR << "版本已更新，退出升级逻辑";
    return Answer::kClose;
  }
  if (!UpdateFolderExists()) return Answer::kClose;
  // Left by the worker once the outcome is recorded and the client started: nothing ends the process before.
  if (!OutcomeGuard::Enter()) return Answer::kIgnored;
  std::thread([self = shared_from_this()] { self->Upgrade(); }).detach();
  return Answer::kUpgrading;
}

void Updater::Upgrade() {
  const LeaveWhenDone leave;
  // The client is stopped only when there are files to replace (the worker's fetch of the list may have failed).
  FileMap list = downloader_.takeUpdateFileList();
  if (list.empty()) {
    ZLOG_ERROR << "更新文件列表为空！";
    Finish(false, true);
    return;
  }
  // What would refuse the replacement is found while the client still runs: another program may have changed
  // "Update/" while the confirmation page waited.
  const std::wstring list_md5 = downloader_.serverListMd5();
  Status replaceable = CheckInstallationLock(instance_lock_);
  if (replaceable.ok()) replaceable = CheckStagedList(ProgramFolder(), list_md5);
  if (replaceable.ok()) replaceable = CheckStagedFiles(list, ProgramFolder());
  if (replaceable.ok()) replaceable = CheckTargetsReplaceable(list, ProgramFolder());
  if (!replaceable.ok()) {
    ZLOG_ERROR << "更新文件失败！" << Because(replaceable);
    Finish(false, true);
    return;
  }
  Status stopped = ProcessTerminator::KillMainProcess(process_name_, env_);
  if (!stopped.ok()) {
    ZLOG_ERROR << "强杀进程：" << process_name_ << " 失败！" << Because(stopped);
    Finish(false, true);
    return;
  }
  FileUpgrade upgrade(env_);
  upgrade.setProgressCallback([observer = observer_](double done, double total) {
    observer->OnProgress(Observer::Phase::kUpgrade, done, total);
  });
  upgrade.setKnownDigests(downloader_.takeKnownDigests());
  // Preparing may roll back an interrupted run's journal, and nothing may move once another program holds the
  // installation.
  Status replaced = CheckInstallationLock(instance_lock_);
  if (replaced.ok()) replaced = upgrade.prepare(std::move(list), list_md5, process_name_);
  if (replaced.ok()) {
    // A client that starts itself again must not have its files replaced under it: look once more right before
    // the first file moves.
    stopped = CheckClientStopped(process_name_);
    if (!stopped.ok()) {
      ZLOG_ERROR << "强杀进程：" << process_name_ << " 失败！" << Because(stopped);
      Finish(false, !upgrade.rollbackUnfinished());
      return;
    }
    replaced = CheckInstallationLock(instance_lock_);
    if (replaced.ok()) replaced = upgrade.commit();
  }
  if (!replaced.ok()) {
    ZLOG_ERROR << "更新文件失败！" << Because(replaced);
    Finish(false, !upgrade.rollbackUnfinished());
    return;
  }
  // The launchers and the uninstall entry follow the release where they can; what fails there is local to them,
  // and the release is installed whole already.
  const StatusOr<bool> installed = UpdateInstallInfo::UpdateInfo(main_process_name_);
  if (!installed.ok()) ZLOG_WARN << "更新快捷方式和卸载信息失败" << Because(installed.status());
  ZLOG_INFO << "文件升级成功！！！";
  Finish(true, true);
}

void Updater::Finish(bool ok, bool wholeRelease) {
  // The process is ending (its display went) and records nothing more.
  if (!OutcomeGuard::Enter()) return;
  if (ok) {
    RecordUpgradeSuccess();
  } else {
    RecordUpgradeFailure();
  }
  // Another update program that took the installation after this one lost its lock starts the client when it
  // is done; started now, the client could run on files being replaced.
  const Status installation = RetakeInstallationLock(instance_lock_);
  if (installation.ok()) {
    StartClient(wholeRelease);
  } else {
    ZLOG_ERROR << "另一个升级程序持有安装目录，不启动客户端：" << main_process_name_ << Because(installation);
  }
  observer_->OnEnded();
  OutcomeGuard::Leave();
}

void Updater::StartClient(bool wholeRelease) {
  if (!wholeRelease) {
    // The journal stays for the next start to finish the rollback; the client would run on files of two releases.
    ZLOG_ERROR << "回退未完成，安装目录不是完整的版本，不启动客户端：" << main_process_name_;
    return;
  }
  if (main_process_name_.empty()) return;
  StatusOr<std::vector<std::uint32_t>> running = FindProcessIdsByPath(ProgramFolder() + main_process_name_);
  if (!running.ok()) {
    // No second client beside one that may run.
    ZLOG_ERROR << "无法确定客户端是否在运行，不启动客户端：" << main_process_name_ << Because(running.status());
    return;
  }
  if (!running->empty()) {
    ZLOG_INFO << "客户端仍在运行，不再启动：" << main_process_name_ << " 进程ID：" << running->front();
    return;
  }
  Status started = LaunchProgram(ProgramFolder(), main_process_name_, L"");
  if (!started.ok()) ZLOG_ERROR << "启动客户端失败：" << main_process_name_ << Because(started);
}

}  // namespace zel
