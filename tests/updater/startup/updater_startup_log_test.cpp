/*
 * Runs RunUpdater once with steps that do nothing. It checks that the log opens in
 * Logs/ZelUpdater.log beside the program, starts with a UTF-8 byte-order mark, and records the
 * parsed arguments.
 */
#include <gtest/gtest.h>

#include "platform/app/program_folder.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"
#include "updater/startup/updater_startup.h"

namespace zel {
namespace {

// Its own program: the log opens once per process.
TEST(StartupLogTest, LogOpensInTheLogsFolderBesideTheProgram) {
  TempFolder program;
  TempFolder runtime;
  ScopedEnvironmentVariable runtimeVariable("XDG_RUNTIME_DIR", runtime.path().string());
  OverrideProgramFolder(program.Path());
  StartupSteps steps{
      .rollBackJournal = [] { return Status(); },
      .checkVersionUpdate = [] { return false; },
      .runMainThread = [](const UpgradeArgs&, NamedLock&) {},
  };

  // checkVersionUpdate returns false, so the start ends after the check, with exit code 0, without
  // reaching the main step.
  EXPECT_EQ(RunUpdater({"ZelUpdater", "--process-name", "Client.exe"}, steps), 0);

  std::string log = program.Read("Logs/ZelUpdater.log");
  EXPECT_TRUE(log.starts_with("\xEF\xBB\xBF")) << log;
  EXPECT_NE(log.find("] stage=verify, processName=Client.exe, mainProcessName=\r\n"), std::string::npos) << log;
  OverrideProgramFolder(L"");
}

}  // namespace
}  // namespace zel
