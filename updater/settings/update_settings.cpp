#include "updater/settings/update_settings.h"

#include "configcrypt/encrypted_document.h"
#include "platform/app/program_folder.h"
#include "platform/os/os_version.h"
#include "platform/text/wide_text.h"
#include "platform/xml/xml_document.h"

namespace zel {

UpdateSettings& UpdateSettings::Instance() {
  static UpdateSettings settings;
  return settings;
}

std::wstring UpdateSettings::Get(const std::wstring& key) {
  if (key.empty() || !Load().ok()) return {};
  auto found = values_.find(key);
  return found == values_.end() ? std::wstring() : found->second;
}

Status UpdateSettings::Load() {
  if (loaded_) return {};
  XmlDocument document;
  if (!LoadEncryptedDocument(document, ProgramFolder() + L"Config/urlconfig.xml")) {
    return Status::Corrupt(document.GetError().empty() ? "文件不存在或无法解密" : WideToUtf8(document.GetError()));
  }
  if (!document.FindElem(L"root")) return Status::Corrupt("缺少root元素");
  document.IntoElem();
  if (document.FindElem(L"common")) {
    document.IntoElem();
    while (document.FindElem()) {
      std::wstring tag = document.GetTagName();
      std::wstring text = document.GetData();
      if (!tag.empty() && !text.empty()) values_[tag] = text;
    }
  }
  loaded_ = true;
  return {};
}

std::wstring GetUpdateSetting(const std::wstring& key) {
  int major = 0;
  int minor = 0;
  bool xp_family = GetWindowsVersion(major, minor) && major == 5 && (minor == 1 || minor == 2);
  return UpdateSettings::Instance().Get(xp_family ? key + L"XP" : key);
}

bool GetWindowsVersion(int& major, int& minor) {
  OsVersion version;
  // Windows' own name for its kernel; any other system counts its releases in another series.
  if (!GetOsVersion(version) || version.system != "Windows_NT") return false;
  major = version.major;
  minor = version.minor;
  return true;
}

}  // namespace zel
