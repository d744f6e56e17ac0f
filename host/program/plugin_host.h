// A plug-in library used the way the host client uses one: loaded, Init, GetClassObject with the plug-in's
// class identifier, and Release before it is unloaded. The host's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/host_status.h"
#include "platform/com/unknown.h"
#include "platform/library/shared_library.h"

namespace zel {

class PluginHost {
 public:
  // Loads `library` and finds its exports Init, Release and GetClassObject, and GetErrorDesc when it has one.
  HostStatus Load(const std::filesystem::path& library);
  // Unloads the plug-in; nothing of it may be in use any more.
  void Unload();

  // The plug-in's exports; -1, E_FAIL or null while no plug-in is loaded.
  int32_t Init() const;
  int32_t Release() const;
  HRESULT GetClassObject(IUnknown** out, const wchar_t* class_id) const;
  // Also null when the plug-in has no GetErrorDesc.
  const wchar_t* GetErrorDesc(int32_t code) const;
  // Any other export by its (decorated) name; null when the plug-in has none or none is loaded.
  void* Symbol(const char* name) const;

 private:
  using InitFunction = int32_t (*)();
  using ReleaseFunction = int32_t (*)();
  using GetClassObjectFunction = HRESULT (*)(IUnknown** out, const wchar_t* class_id);
  using GetErrorDescFunction = const wchar_t* (*)(int32_t code);

  SharedLibrary library_;
  InitFunction init_ = nullptr;
  ReleaseFunction release_ = nullptr;
  GetClassObjectFunction get_class_object_ = nullptr;
  GetErrorDescFunction get_error_desc_ = nullptr;
};

}  // namespace zel
