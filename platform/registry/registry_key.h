// The system registry as a store of files: key "HKEY_LOCAL_MACHINE\A\B" is the file
// <root>/HKEY_LOCAL_MACHINE/A/B.ini, its values under the group "[HKEY_LOCAL_MACHINE\A\B]". The root is
// $ZEL_REGISTRY_ROOT, else $XDG_DATA_HOME/zel/registry ($XDG_DATA_HOME defaulting to $HOME/.local/share).
// One key object belongs to one thread.
#pragma once

#include <string>

namespace zel {

// The store's root folder, read from the environment on every call.
std::wstring RegistryRoot();

class RegistryKey {
 public:
  // Opens an existing key for setting values; a key is never created here. A key name with an empty part,
  // a part "." or "..", or a "/" names no key.
  bool Open(const std::wstring& key);
  // Sets a text value; the key's file is replaced in one step.
  bool SetText(const std::wstring& name, const std::wstring& value);
  void Close();

 private:
  std::wstring file_;
  std::string group_;
};

}  // namespace zel
