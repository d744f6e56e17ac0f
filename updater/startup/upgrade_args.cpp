#include "updater/startup/upgrade_args.h"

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
  return "none";
}

}  // namespace

UpgradeArgs UpgradeArgs::Parse(const std::vector<std::string>& arguments) {
  UpgradeArgs args;
  for (size_t k = 0; k + 1 < arguments.size(); ++k) {
    const std::string& key = arguments[k];
    const std::string& value = arguments[k + 1];
    if (key == "--upgrade-stage") {
      if (value == "replace") args.stage = UpgradeStage::Replace;
      if (value == "verify") args.stage = UpgradeStage::Verify;
    } else if (key == "--process-name") {
      args.processName = Utf8ToWide(value);
    } else if (key == "--main-process-name") {
      args.mainProcessName = Utf8ToWide(value);
    }
  }
  ZLOG_INFO << "stage=" << StageText(args.stage) << ", processName=" << args.processName
            << ", mainProcessName=" << args.mainProcessName;
  return args;
}

}  // namespace zel
