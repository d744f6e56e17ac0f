// The update program's command line: which stage to run and which client executables to stop and
// start again. Main thread.
#pragma once

#include <string>
#include <vector>

namespace zel {

enum class UpgradeStage { Verify = 1, Replace = 2 };

struct UpgradeArgs {
  UpgradeStage stage = UpgradeStage::Verify;
  // The client executable to stop.
  std::wstring processName;
  // The client executable to start again and to point shortcuts at.
  std::wstring mainProcessName;

  // `arguments` as the program received them, program path first, UTF-8. Every argument but the last
  // is compared with the keys "--upgrade-stage", "--process-name" and "--main-process-name" and
  // gives the next argument to it; a value is compared as a key in turn, and a later key wins.
  // Each argument that is neither a key nor the value of one, and each stage other than "verify" and "replace",
  // is recorded once as an error naming it, and left out. Logs the outcome at info.
  static UpgradeArgs Parse(const std::vector<std::string>& arguments);
};

}  // namespace zel
