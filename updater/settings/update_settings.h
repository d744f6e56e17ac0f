// The update program's settings from "Config/urlconfig.xml" (plain or ".yt"): server addresses by key.
// No lock: the update flow looks settings up from one thread at a time.
#pragma once

#include <map>
#include <string>

#include "updater/common/status.h"

namespace zel {

class UpdateSettings {
 public:
  // The module-wide settings.
  static UpdateSettings& Instance();

  // The value of `key`, never empty; or why there is none: the file cannot be loaded (its cause after
  // "读取升级配置失败：" and the file), or it holds no such key, or only an empty one (kNotFound).
  StatusOr<std::wstring> Get(const std::wstring& key);
  // Loads the file once; a failed load (a missing, unreadable, too large or foreign file) is tried again on the
  // next call.
  Status Load();

 private:
  // The children of "common" under "root": tag name to text.
  std::map<std::wstring, std::wstring> values_;
  bool loaded_ = false;
};

// The setting `key` of the module-wide settings. A file may carry a second form of a key with "XP" appended, meant
// for Windows XP and Server 2003 alone: no other system reads it, and neither does this one.
StatusOr<std::wstring> GetUpdateSetting(const std::wstring& key);

}  // namespace zel
