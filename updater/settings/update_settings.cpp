/*
 * Loads the settings file at most once into a map from each child element of "common" under "root"
 * to its text, then answers lookups from that map. The single static instance keeps the map and
 * the loaded flag, and GetUpdateSetting goes through it. A failed load leaves the flag unset, so
 * the next Get reads the file again.
 */
#include "updater/settings/update_settings.h"

#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"
#include "platform/xml/xml_document.h"
#include "updater/common/config_document.h"
#include "updater/layout/installation_layout.h"

namespace zel {

UpdateSettings& UpdateSettings::Instance() {
  static UpdateSettings settings;
  return settings;
}

StatusOr<std::wstring> UpdateSettings::Get(const std::wstring& key) {
  const std::wstring path = SettingsPath(ProgramFolder());
  // An empty key skips loading the file and goes straight to kNotFound.
  if (!key.empty()) {
    Status loaded = Load();
    if (!loaded.ok()) return loaded.WithContext("读取升级配置失败：" + WideToUtf8(path));
    auto found = values_.find(key);
    if (found != values_.end()) return found->second;
  }
  return Status::NotFound("升级配置缺少设置：" + WideToUtf8(key) + "，文件：" + WideToUtf8(path));
}

Status UpdateSettings::Load() {
  if (loaded_) return {};
  XmlDocument document;
  ZEL_RETURN_IF_ERROR(LoadConfigDocument(document, SettingsPath(ProgramFolder())));
  if (!document.FindElem(L"root")) return Status::Corrupt("缺少root元素");
  document.IntoElem();
  if (document.FindElem(L"common")) {
    document.IntoElem();
    while (document.FindElem()) {
      std::wstring tag = document.GetTagName();
      std::wstring text = document.GetData();
      // Elements with an empty tag or empty text are left out, so Get reports such keys as
      // missing. A repeated tag keeps its last text.
      if (!tag.empty() && !text.empty()) values_[tag] = text;
    }
  }
  // Set only after a complete parse: a missing file or a missing "root" returns early and leaves
  // this false.
  loaded_ = true;
  return {};
}

StatusOr<std::wstring> GetUpdateSetting(const std::wstring& key) { return UpdateSettings::Instance().Get(key); }

}  // namespace zel
