#include "updater/window/updater.h"

#include <optional>
#include <thread>

#include "platform/app/program_folder.h"
#include "platform/fs/file_system.h"
#include "platform/lock/named_lock.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/progress.h"
#include "toolkit/tab_box.h"
#include "toolkit/ui_thread.h"
#include "updater/download/downloader.h"
#include "updater/install/update_install_info.h"
#include "updater/layout/installation_layout.h"
#include "updater/log/updater_log.h"
#include "updater/process/launch_program.h"
#include "updater/process/process_terminator.h"
#include "updater/startup/installation_lock.h"
#include "updater/startup/upgrade_state.h"
#include "updater/upgrade/file_upgrade.h"
#include "updater/upgrade/replaceable_targets.h"
#include "updater/window/outcome_guard.h"
#include "updater/window/progress_text.h"

namespace zel {

namespace {

constexpr int kProgressPage = 0;
constexpr int kConfirmationPage = 1;
// The close code of every close that the window itself decides.
constexpr int kCloseCode = 1;

constexpr wchar_t kDownloadFormat[] = L"正在下载文件，已下载：%.0f%%";
constexpr wchar_t kUpgradeFormat[] = L"正在更新文件，已更新：%.0f%%";

// Held by a silent update run; the upgrade button takes it and keeps it while the window lives, which is
// until the process ends.
constexpr wchar_t kSilentUpdaterLockName[] = L"RARodazoDoreda.exe";

bool UpdateFolderExists() { return Files().IsFolder(UpdateFolder(ProgramFolder())); }

}  // namespace

Updater::Updater(std::wstring processName, std::wstring mainProcessName, NamedLock& instanceLock)
    : process_name_(std::move(processName)),
      main_process_name_(std::move(mainProcessName)),
      instance_lock_(instanceLock),
      silent_updater_lock_(kSilentUpdaterLockName) {}

Updater::~Updater() = default;

std::wstring Updater::GetSkinFolder() { return L"Updater"; }
std::wstring Updater::GetSkinFile() { return L"Updater.xml"; }
std::wstring Updater::GetWindowClassName() const { return L"ZelUpdater"; }

void Updater::InitWindow() {
  value_ = dynamic_cast<ui::Label*>(FindControl(L"value"));
  process_ = dynamic_cast<ui::Progress*>(FindControl(L"process"));
  tab_switch_ = dynamic_cast<ui::TabBox*>(FindControl(L"tab_switch"));
  if (auto* upgrade = dynamic_cast<ui::Button*>(FindControl(L"btn_upgrade"))) {
    upgrade->AttachClick(ToWeakCallback([this](ui::Control*) { return UpgradeButtonClick(); }));
  }
  if (auto* later = dynamic_cast<ui::Button*>(FindControl(L"btn_later"))) {
    later->AttachClick(ToWeakCallback([this](ui::Control*) {
      // Once the upgrade runs, closing would leave the client stopped.
      if (!upgrade_started_) Close(kCloseCode);
      return true;
    }));
  }

  downloader_ = std::make_shared<Downloader>();
  Work work = MakeWork();
  downloader_->setProgressCallback(ProgressDisplay(work.onWindow, kDownloadFormat));
  std::thread(&Updater::Download, std::move(work)).detach();
}

LResult Updater::HandleMessage(uint32_t message, WParam, LParam, bool& handled) {
  handled = false;
  if (message == WM_UPDATER_READY) {
    if (!UpdateFolderExists()) {
      Close(kCloseCode);
      handled = true;
      return 0;
    }
    // Nobody could ever answer the page: end as "稍后升级" does, the downloaded files kept for the next run.
    if (!IsWindowInteractive(GetHWND())) {
      ZLOG_ERROR << "没有可用的显示器（DISPLAY），无法显示升级确认页面，稍后升级";
      Close(kCloseCode);
      handled = true;
      return 0;
    }
    zel::ShowWindow(GetHWND(), ShowCommand::kRestore);
    ShowWindow(true, true);
  } else if (message == WM_UPDATER_CLOSE) {
    worker_ended_ = true;
    Close(kCloseCode);
    handled = true;
  } else if (message == WM_CLOSE && upgrade_started_ && !worker_ended_) {
    // Deferred, not lost: once clicked, the replacement ends whole, is recorded and the client runs again
    // before anything ends the window; the worker's WM_UPDATER_CLOSE closes it then.
    handled = true;
  }
  return 0;
}

void Updater::OnClose(int) { PostQuitMessage(0); }

Updater::Work Updater::MakeWork() {
  return Work{
      .processName = process_name_,
      .mainProcessName = main_process_name_,
      .window = GetHWND(),
      .onWindow = ToWeakCallback([this](const WindowChange& change) { change(*this); }),
      .downloader = downloader_,
      .instanceLock = &instance_lock_,
  };
}

void Updater::PostToWindow(const WindowChanger& onWindow, WindowChange change) {
  ui::PostTaskToThread(ui::kThreadUi, [onWindow, change = std::move(change)] { onWindow(change); });
}

std::function<void(double, double)> Updater::ProgressDisplay(const WindowChanger& onWindow, const wchar_t* format) {
  return [onWindow, format, filter = std::make_shared<ProgressFilter>(format)](double done, double total) {
    if (!filter->Shows(done, total)) return;
    PostToWindow(onWindow, [format, done, total](Updater& window) { window.ShowProgress(format, done, total); });
  };
}

void Updater::Download(const Work& work) {
  PostToWindow(work.onWindow, [](Updater& window) { window.SelectPage(kProgressPage); });
  Downloader& downloader = *work.downloader;
  // The confirmation page only for a newer list that was read whole and whose files are in "Update/".
  StatusOr<bool> newer = downloader.checkVersionUpdate();
  if (!newer.ok()) {
    ZLOG_ERROR << "下载文件失败！" << Because(newer.status());
    Finish(work, false, true);
    return;
  }
  if (!*newer) {
    ZLOG_ERROR << "版本已更新，退出升级逻辑";
    PostMessage(work.window, WM_UPDATER_CLOSE, 0, 0);
    return;
  }
  Status downloaded = downloader.DownLoad();
  if (!downloaded.ok()) {
    ZLOG_ERROR << "下载文件失败！" << Because(downloaded);
    Finish(work, false, true);
    return;
  }
  if (!downloader.hasUpdates()) {
    // A release that changes no file is installed by taking its list; the next start then sees it as current.
    Status adopted = downloader.adoptServerList();
    if (!adopted.ok()) {
      ZLOG_ERROR << "更新文件失败！" << Because(adopted);
      Finish(work, false, true);
      return;
    }
    ZLOG_INFO << "文件升级成功！！！";
    Finish(work, true, true);
    return;
  }
  PostToWindow(work.onWindow, [](Updater& window) { window.SelectPage(kConfirmationPage); });
  PostMessage(work.window, WM_UPDATER_READY, 0, 0);
}

bool Updater::UpgradeButtonClick() {
  if (upgrade_started_) return true;
  if (silent_updater_lock_.TryAcquire() == NamedLock::Result::kAlreadyExists) {
    ZLOG_ERROR << "检查更新程序存在，退出升级逻辑";
    Close(kCloseCode);
    return true;
  }
  StatusOr<bool> newer = Downloader().checkVersion();
  if (!newer.ok()) {
    ZLOG_ERROR << "更新文件失败！" << Because(newer.status());
    upgrade_started_ = true;
    Finish(MakeWork(), false, true);
    return true;
  }
  if (!*newer) {
    ZLOG_ERROR << "版本已更新，退出升级逻辑";
    Close(kCloseCode);
    return true;
  }
  if (!UpdateFolderExists()) {
    Close(kCloseCode);
    return true;
  }
  // Left by the worker once the outcome is recorded and the client started: nothing ends the process before.
  if (!OutcomeGuard::Enter()) return true;
  upgrade_started_ = true;
  // Stopping the client takes half a second or more: the progress page answers the click, not the end of the stop.
  SelectPage(kProgressPage);
  ShowProgress(kUpgradeFormat, 0, 1);
  std::thread(&Updater::Upgrade, MakeWork()).detach();
  return true;
}

void Updater::Upgrade(const Work& work) {
  Replace(work);
  OutcomeGuard::Leave();
}

void Updater::Replace(const Work& work) {
  // The client is stopped only when there are files to replace (the worker's fetch of the list may have failed).
  FileMap list = work.downloader->takeUpdateFileList();
  if (list.empty()) {
    ZLOG_ERROR << "更新文件列表为空！";
    Finish(work, false, true);
    return;
  }
  // What would refuse the replacement is found while the client still runs.
  Status replaceable = CheckInstallationLock(*work.instanceLock);
  if (replaceable.ok()) replaceable = CheckTargetsReplaceable(list, ProgramFolder());
  if (!replaceable.ok()) {
    ZLOG_ERROR << "更新文件失败！" << Because(replaceable);
    Finish(work, false, true);
    return;
  }
  Status stopped = ProcessTerminator::KillMainProcess(work.processName);
  if (!stopped.ok()) {
    ZLOG_ERROR << "强杀进程：" << work.processName << " 失败！" << Because(stopped);
    Finish(work, false, true);
    return;
  }
  FileUpgrade upgrade;
  upgrade.setProgressCallback(ProgressDisplay(work.onWindow, kUpgradeFormat));
  upgrade.setKnownDigests(work.downloader->takeKnownDigests());
  // Preparing may roll back an interrupted run's journal, and nothing may move once another program holds the
  // installation.
  Status replaced = CheckInstallationLock(*work.instanceLock);
  if (replaced.ok()) replaced = upgrade.prepare(std::move(list), work.processName);
  if (replaced.ok()) {
    // A client that starts itself again must not have its files replaced under it: look once more right before
    // the first file moves.
    stopped = CheckClientStopped(work.processName);
    if (!stopped.ok()) {
      ZLOG_ERROR << "强杀进程：" << work.processName << " 失败！" << Because(stopped);
      Finish(work, false, !upgrade.rollbackUnfinished());
      return;
    }
    replaced = CheckInstallationLock(*work.instanceLock);
    if (replaced.ok()) replaced = upgrade.commit();
  }
  if (!replaced.ok()) {
    ZLOG_ERROR << "更新文件失败！" << Because(replaced);
    Finish(work, false, !upgrade.rollbackUnfinished());
    return;
  }
  // The launchers and the uninstall entry follow the release where they can; what fails there is local to them
  // and the release is installed whole already.
  static_cast<void>(UpdateInstallInfo::UpdateInfo(work.mainProcessName));
  ZLOG_INFO << "文件升级成功！！！";
  Finish(work, true, true);
}

void Updater::Finish(const Work& work, bool ok, bool wholeRelease) {
  // The process is ending (its display went) and records nothing more.
  if (!OutcomeGuard::Enter()) return;
  if (ok) {
    RecordUpgradeSuccess();
  } else {
    RecordUpgradeFailure();
  }
  // Another update program that took the installation after this one lost its lock starts the client when it
  // is done; started now, the client could run on files being replaced.
  const Status installation = RetakeInstallationLock(*work.instanceLock);
  if (installation.ok()) {
    StartClient(work.mainProcessName, wholeRelease);
  } else {
    ZLOG_ERROR << "另一个升级程序持有安装目录，不启动客户端：" << work.mainProcessName << Because(installation);
  }
  PostMessage(work.window, WM_UPDATER_CLOSE, 0, 0);
  OutcomeGuard::Leave();
}

void Updater::StartClient(const std::wstring& mainProcessName, bool wholeRelease) {
  if (!wholeRelease) {
    // The journal stays for the next start to finish the rollback; the client would run on files of two releases.
    ZLOG_ERROR << "回退未完成，安装目录不是完整的版本，不启动客户端：" << mainProcessName;
    return;
  }
  if (mainProcessName.empty()) return;
  auto running = FindProcessIdsByPath(ProgramFolder() + mainProcessName);
  if (!running.ok()) {
    // No second client beside one that may run.
    ZLOG_ERROR << "无法确定客户端是否在运行，不启动客户端：" << mainProcessName << Because(running.status());
    return;
  }
  if (!running->empty()) {
    ZLOG_INFO << "客户端仍在运行，不再启动：" << mainProcessName << " 进程ID：" << running->front();
    return;
  }
  Status started = LaunchProgram(ProgramFolder(), mainProcessName, L"");
  if (!started.ok()) ZLOG_ERROR << "启动客户端失败：" << mainProcessName << Because(started);
}

void Updater::SelectPage(int page) {
  if (tab_switch_) tab_switch_->SelectItem(page);
}

void Updater::ShowProgress(const wchar_t* format, double done, double total) {
  std::optional<double> percent = ProgressPercent(done, total);
  if (!percent) return;
  if (value_) value_->SetText(ProgressText(format, *percent));
  if (process_) process_->SetValue(*percent);
}

}  // namespace zel
