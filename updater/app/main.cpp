// ZelUpdater: brings the installation in its own folder up to the update server's file list.
//   ZelUpdater [--upgrade-stage verify|replace] [--process-name CLIENT] [--main-process-name CLIENT]
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/display_lost.h"
#include "platform/window/window.h"
#include "updater/app/main_thread.h"
#include "updater/flow/updater.h"
#include "updater/log/updater_log.h"
#include "updater/startup/updater_startup.h"

int main(int argc, char** argv) {
  // A logout ends the display under the window: an upgrade already clicked still ends whole, is recorded and the
  // client runs again before the process ends.
  zel::SetDisplayLostHandler([](const std::string& display) {
    ZLOG_ERROR << "显示器连接已断开：" << display;
    zel::Updater::WaitForOutcomes();
    zel::EndForLostDisplay(display, 0);
  });
  // The window downloads before it asks anything: without a display it still does, then ends as "稍后升级" does.
  zel::AllowHeadlessWindowsWithoutDisplay(true);
  std::vector<std::string> arguments(argv, argv + argc);
  // The verify stage's steps are the update's own.
  zel::StartupSteps steps{
      .rollBackJournal = [] { return zel::Updater::RecoverUnfinished(); },
      .checkVersionUpdate = [] { return zel::Updater::CheckVersionUpdate(); },
      .runMainThread =
          [](const zel::UpgradeArgs& args, zel::NamedLock& instanceLock) {
            auto updater = std::make_shared<zel::Updater>(args.processName, args.mainProcessName, instanceLock);
            zel::MainThread(std::move(updater), instanceLock).RunOnCurrentThread();
          },
  };
  int exit_code = zel::RunUpdater(arguments, steps);
  // A worker may still be on its way out after its last post: end without destroying the statics it uses.
  std::quick_exit(exit_code);
}
