/*
 * Maps registry keys to INI files under a root taken from the environment. KeyFile turns a
 * backslash-separated key name into a path below RegistryRoot. Open checks that this file exists
 * and remembers it, with the key name as its group. SetText loads the whole file with SimpleIni,
 * sets one value and writes the text back through the file-system layer.
 */
#include <SimpleIni.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/fs/file_system.h"
#include "platform/registry/registry_key.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

std::string EnvironmentOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset.
  return value && *value ? std::string(value) : fallback;
}

// The key's file below the root, or an empty text when the name would leave the root.
std::wstring KeyFile(const std::wstring& key) {
  std::wstring relative;
  size_t start = 0;
  // The <= lets a trailing or doubled backslash produce an empty part, which is refused: "A\"
  // gives the parts "A" and "", so no file. An empty key is refused the same way.
  while (start <= key.size()) {
    size_t end = key.find(L'\\', start);
    if (end == std::wstring::npos) end = key.size();
    std::wstring part = key.substr(start, end - start);
    if (part.empty() || part == L"." || part == L".." || part.find(L'/') != std::wstring::npos) return {};
    relative += L"/" + part;
    start = end + 1;
  }
  // Key "HKEY_LOCAL_MACHINE\A" with root "/r" gives "/r/HKEY_LOCAL_MACHINE/A.ini".
  return RegistryRoot() + relative + L".ini";
}

}  // namespace

std::wstring RegistryRoot() {
  std::string root = EnvironmentOr("ZEL_REGISTRY_ROOT", "");
  if (root.empty()) {
    std::string data = EnvironmentOr("XDG_DATA_HOME", EnvironmentOr("HOME", "") + "/.local/share");
    root = data + "/zel/registry";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return Utf8ToWide(root);
}

bool RegistryKey::Open(const std::wstring& key) {
  Close();
  std::wstring file = KeyFile(key);
  if (file.empty()) {
    errno = EINVAL;
    return false;
  }
  if (!Files().Exists(file) || Files().IsFolder(file)) {
    errno = ENOENT;
    return false;
  }
  file_ = std::move(file);
  group_ = WideToUtf8(key);
  return true;
}

bool RegistryKey::SetText(const std::wstring& name, const std::wstring& value) {
  if (file_.empty()) {
    errno = EBADF;
    return false;
  }
  CSimpleIniA ini;
  ini.SetUnicode(true);
  // The whole file is read again on each call, so values written by others since Open are kept.
  if (ini.LoadFile(WideToUtf8(file_).c_str()) < 0) return false;
  if (ini.SetValue(group_.c_str(), WideToUtf8(name).c_str(), WideToUtf8(value).c_str()) < 0) return false;
  std::string text;
  if (ini.Save(text) < 0) return false;
  return Files().ReplaceFileContent(file_, text);
}

void RegistryKey::Close() {
  file_.clear();
  group_.clear();
}

}  // namespace zel
