#include "updater/startup/updater_startup.h"

#include "platform/app/program_folder.h"
#include "platform/fs/file_system.h"
#include "updater/log/updater_log.h"
#include "updater/startup/upgrade_state.h"

namespace zel {

namespace {

constexpr wchar_t kInstanceLockName[] = L"ZelUpdater.exe";
constexpr int kExitDone = 0;
constexpr int kExitRefused = -1;

}  // namespace

int RunUpdater(const std::vector<std::string>& arguments, const StartupSteps& steps) {
  NamedLock instanceLock(kInstanceLockName);
  if (instanceLock.TryAcquire() == NamedLock::Result::kAlreadyExists) return kExitRefused;

  std::wstring logs = ProgramFolder() + L"Logs/";
  if (!Files().IsFolder(logs)) Files().CreateFolders(logs);
  OpenUpdaterLog(logs);

  UpgradeArgs args = UpgradeArgs::Parse(arguments);

  if (args.stage != UpgradeStage::Replace) {
    // A half-replaced installation is put back even on a day without attempts left.
    std::wstring journal = ProgramFolder() + L"upgrade.txn";
    if (Files().Exists(journal)) steps.rollBackJournal(journal);
    if (!UpgradeAllowedToday()) {
      ZLOG_ERROR << "升级失败超过限制次数，跳过升级逻辑";
      return kExitRefused;
    }
    if (!steps.checkVersionUpdate()) return kExitDone;
  }

  steps.runMainThread(args, instanceLock);
  return kExitDone;
}

}  // namespace zel
