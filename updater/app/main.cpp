// ZelUpdater: brings the installation in its own folder up to the update server's file list.
//   ZelUpdater [--upgrade-stage verify|replace] [--process-name CLIENT] [--main-process-name CLIENT]
#include <cstdlib>
#include <string>
#include <vector>

#include "updater/app/main_thread.h"
#include "updater/download/downloader.h"
#include "updater/startup/updater_startup.h"
#include "updater/upgrade/file_upgrade.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  zel::StartupSteps steps{
      .rollBackJournal =
          [](const std::wstring&) {
            zel::FileUpgrade recovery;
            return recovery.recover();
          },
      .checkVersionUpdate = [] { return zel::Downloader().checkVersionUpdate(); },
      .runMainThread = [](const zel::UpgradeArgs& args,
                          zel::NamedLock& instanceLock) { zel::MainThread(args, instanceLock).RunOnCurrentThread(); },
  };
  int exit_code = zel::RunUpdater(arguments, steps);
  // A worker may still run (the window was closed during a replacement, whose journal the next start rolls
  // back): end without destroying the statics it uses.
  std::quick_exit(exit_code);
}
