/*
 * Reads the command line in two passes over adjacent pairs. The first pass sets the stage and the
 * client names, with later keys overriding earlier ones. The second pass logs each unknown stage,
 * and each argument that is neither a key nor a key's value, once. The result is logged at info.
 */
#include "updater/startup/upgrade_args.h"

#include <set>

#include "platform/text/wide_text.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

const char* StageText(UpgradeStage stage) {
  switch (stage) {
    case UpgradeStage::Verify:
      return "verify";
    case UpgradeStage::Replace:
      return "replace";
  }
  // Reached only for a value outside the enum.
  return "none";
}

bool IsKey(const std::string& argument) {
  return argument == "--upgrade-stage" || argument == "--process-name" || argument == "--main-process-name";
}

}  // namespace

UpgradeArgs UpgradeArgs::Parse(const std::vector<std::string>& arguments) {
  UpgradeArgs args;
  // The last argument never acts as a key. Index 0, the program path, is compared too.
  for (size_t k = 0; k + 1 < arguments.size(); ++k) {
    const std::string& key = arguments[k];
    const std::string& value = arguments[k + 1];
    if (key == "--upgrade-stage") {
      // An unknown stage value leaves the earlier stage as it was, Verify by default.
      if (value == "replace") args.stage = UpgradeStage::Replace;
      if (value == "verify") args.stage = UpgradeStage::Verify;
    } else if (key == "--process-name") {
      args.processName = Utf8ToWide(value);
    } else if (key == "--main-process-name") {
      args.mainProcessName = Utf8ToWide(value);
    }
  }
  // The client that starts the program may pass more than it reads: what no key takes is said, by name, and the
  // run goes on without it.
  std::set<std::string> unknown_options;
  std::set<std::string> unknown_stages;
  // Starting at 1 keeps the program path out of the report. Example: for "p --process-name A B",
  // "A" follows a key and is not reported; "B" follows "A" and is logged.
  for (size_t k = 1; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    const std::string& key = arguments[k - 1];
    if (key == "--upgrade-stage" && argument != "replace" && argument != "verify" &&
        unknown_stages.insert(argument).second) {
      ZLOG_ERROR << "未知的升级阶段（应为 verify 或 replace），已忽略：" << argument;
    }
    // The set keeps a repeated unknown argument from being logged twice.
    if (!IsKey(key) && !IsKey(argument) && unknown_options.insert(argument).second) {
      ZLOG_ERROR << "未知的命令行参数，已忽略：" << argument;
    }
  }
  ZLOG_INFO << "stage=" << StageText(args.stage) << ", processName=" << args.processName
            << ", mainProcessName=" << args.mainProcessName;
  return args;
}

}  // namespace zel
